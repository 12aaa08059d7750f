// Qt's own texts follow the language named in the language file.
#include "common/lang_text.h"
#include "common/qt_translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTranslator>
#include <QtTest>

#include <memory>

using namespace quavix;

// Checks two halves of one path: interfaceLanguage() takes a language name from the language file,
// and installQtTranslations() turns such a name into an installed translator or null. The visible
// effect is measured on the Cancel button of a real dialog box.
class TestQtTranslations : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void dialogButtonsFollowTheLanguage_data();
    void dialogButtonsFollowTheLanguage();
    void theLanguageComesFromTheLanguageFile_data();
    void theLanguageComesFromTheLanguageFile();
};

// Builds a new box for each call, so the button gets its text under the translators installed at
// that moment. The & that marks the shortcut letter is removed before comparing.
static QString cancelText() {
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text().remove(u'&');
}

void TestQtTranslations::dialogButtonsFollowTheLanguage_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("Simplified Chinese") << "zh_CN" << true << QString::fromUtf8("取消");
    QTest::newRow("English") << "en" << false << "Cancel";
    QTest::newRow("not a language") << "xx-nonsense" << false << "Cancel";
    // A name that is really a path must give no translator, just like an unknown language.
    QTest::newRow("a path") << "../../../etc/passwd" << false << "Cancel";
    QTest::newRow("empty") << "" << false << "Cancel";
}

void TestQtTranslations::dialogButtonsFollowTheLanguage() {
    QFETCH(QString, language);
    QFETCH(bool, installed);
    QFETCH(QString, cancel);
    // The Chinese row runs first, so this also proves that its translator is gone before the next
    // row begins.
    QCOMPARE(cancelText(), QString("Cancel"));
    // With no parent, the test owns the translator. Deleting it at the end of the row also removes
    // it from the application.
    std::unique_ptr<QTranslator> translator(installQtTranslations(language, nullptr));
    QCOMPARE(translator != nullptr, installed);
    QCOMPARE(cancelText(), cancel);
}

void TestQtTranslations::theLanguageComesFromTheLanguageFile_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("language");
    QTest::newRow("named") << QByteArray("[Main]\nLanguage=zh_CN\n") << "zh_CN";
    QTest::newRow("missing key") << QByteArray("[Main]\nname=Quavix\n") << "en";
    QTest::newRow("empty value") << QByteArray("[Main]\nLanguage=\n") << "en";
}

void TestQtTranslations::theLanguageComesFromTheLanguageFile() {
    QFETCH(QByteArray, file);
    QFETCH(QString, language);
    // The file must lie under the program's folder, because setLangFile() is given the relative
    // path below.
    const QString dir = QCoreApplication::applicationDirPath() + "/test-qt-translations";
    QVERIFY(QDir().mkpath(dir));
    QFile f(dir + "/Quavix.txt");
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(file);
    f.close();
    setLangFile("test-qt-translations/Quavix.txt");
    // The result is kept until the language file is reset and the folder removed. A failing
    // QCOMPARE returns at once and would skip that cleanup.
    const QString found = interfaceLanguage();
    setLangFile(QString());
    QDir(dir).removeRecursively();
    QCOMPARE(found, language);
}

QTEST_MAIN(TestQtTranslations)
#include "test_qt_translations.moc"
