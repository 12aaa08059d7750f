// Points HOME and the XDG folders at a temporary folder and switches QStandardPaths to test mode,
// so that no test touches the user's real folders.
#pragma once

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

class TestHome {
  public:
    TestHome() {
        const QByteArray home = QFile::encodeName(m_dir.path());
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", home + "/config");
        qputenv("XDG_CACHE_HOME", home + "/cache");
        qputenv("XDG_MUSIC_DIR", home + "/Music");
        QStandardPaths::setTestModeEnabled(true);
    }
    [[nodiscard]] QString path() const { return m_dir.path(); }

  private:
    QTemporaryDir m_dir;
};
