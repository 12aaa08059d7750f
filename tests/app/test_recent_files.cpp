// The Add File button's menu of recent files: what it lists, how it opens (the arrow part, the
// keyboard), what a screen reader learns of it, and that a file chosen from it, from the dialog or from
// a drop is added and remembered the same way.
#include "app/tmain.h"
#include "common/ini_file.h"
#include "common/paths.h"
#include "common/recent_files.h"
#include "media_tools.h"
#include "session/session.h"
#include "skin/menu_arrow.h"
#include "skin/popup_menu.h"
#include "skin/rdvclimagebutton.h"
#include "sound_test_main.h"
#include "source/recent_sources.h"
#include "source/source_loader.h"
#include "test_home.h"
#include "widgets/dialogs.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace quavix;

class TestRecentFiles : public QObject {
    Q_OBJECT

  private:
    TestHome m_home;
    QTemporaryDir m_media;
    QString m_first; // two short WAV files that load
    QString m_second;
    QString m_gone; // a remembered file that is no longer there
    std::unique_ptr<Tmain> m_window;

    void remember(const QStringList &files);
    [[nodiscard]] skin::PopupMenu *menu() const {
        return m_window->findChild<skin::PopupMenu *>("recentMenu");
    }
    [[nodiscard]] TRdVclImageButton *addButton() const {
        return m_window->findChild<TRdVclImageButton *>("Btn_add");
    }
    [[nodiscard]] QList<QAction *> fileItems() const;

  private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void theMenuListsTheRememberedFilesMissingOnesGreyed();
    void keysAndTheArrowOpenIt_data();
    void keysAndTheArrowOpenIt();
    void aScreenReaderReadsTheItems();
    void choosingAFileAddsItAndMovesItUp();
    void everyWayOfAddingRemembersTheFile();
    void nothingOpensWhileALoadRuns();
    void clearTheList();
};

void TestRecentFiles::initTestCase() {
    QVERIFY(m_media.isValid());
    QVERIFY(QDir().mkpath(m_media.filePath("Tom & Jerry")));
    m_first = m_media.filePath("Tom & Jerry/first & best.wav");
    m_second = m_media.filePath("second.wav");
    m_gone = m_media.filePath("gone.mp3");
    for (const QString &path : {m_first, m_second})
        QVERIFY(mediatools::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=3",
                                    "-c:a", "pcm_s16le", path}));
}

void TestRecentFiles::init() {
    dialogs::clearHooks();
    dialogs::setRecording(true);
    QFile::remove(settingsFilePath());
    m_window = std::make_unique<Tmain>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestRecentFiles::cleanup() {
    if (menu())
        menu()->hide();
    m_window.reset();
}

void TestRecentFiles::remember(const QStringList &files) {
    QVERIFY(saveRecentFiles(files));
}

QList<QAction *> TestRecentFiles::fileItems() const {
    QList<QAction *> out;
    for (QAction *action : menu()->actions()) {
        if (!RecentSources::fileOf(action).isEmpty())
            out << action;
    }
    return out;
}

void TestRecentFiles::theMenuListsTheRememberedFilesMissingOnesGreyed() {
    remember({m_second, m_gone, m_first});
    m_window->findChild<skin::MenuArrow *>()->click();
    QTRY_VERIFY(menu()->isVisible());
    const QList<QAction *> items = fileItems();
    QCOMPARE(items.size(), 3);
    QCOMPARE(RecentSources::fileOf(items[0]), m_second);
    QCOMPARE(RecentSources::fileOf(items[1]), m_gone);
    QCOMPARE(RecentSources::fileOf(items[2]), m_first);
    QVERIFY(items[0]->isEnabled());
    QVERIFY(!items[1]->isEnabled());
    QVERIFY(items[2]->isEnabled());
    // Numbered in order, the folder after the name; a "&" in a name is shown, not taken as a key.
    QCOMPARE(skin::PopupMenu::itemText(items[0]), QString("&1 second.wav"));
    QCOMPARE(skin::PopupMenu::itemText(items[2]), QString("&3 first && best.wav"));
    QCOMPARE(skin::PopupMenu::itemDetail(items[2]), m_media.filePath("Tom & Jerry"));
    QVERIFY(skin::PopupMenu::itemDetail(items[1]).startsWith(m_media.path()));
    QVERIFY(skin::PopupMenu::itemDetail(items[1]) != m_media.path()); // says it is not found
    // Opens under the button, aligned with it, at least as wide.
    QCOMPARE(menu()->geometry().topLeft(), addButton()->mapToGlobal(QPoint(0, addButton()->height())));
    QVERIFY(menu()->width() >= addButton()->width());
}

void TestRecentFiles::keysAndTheArrowOpenIt_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("opens");
    QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier) << true;
    QTest::newRow("Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier) << true;
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true;
    QTest::newRow("Down alone") << int(Qt::Key_Down) << int(Qt::NoModifier) << false;
}

void TestRecentFiles::keysAndTheArrowOpenIt() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, opens);
    remember({m_first});
    addButton()->setFocus();
    QTest::keyClick(addButton(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (!opens) {
        QTest::qWait(50);
        QVERIFY(!menu()->isVisible());
        return;
    }
    QTRY_VERIFY(menu()->isVisible());
    // From the keyboard the first item is active, so Enter chooses it at once.
    QVERIFY(menu()->activeAction());
    QCOMPARE(menu()->activeAction(), menu()->actions().first());
    // The file is one key away: its digit.
    QTest::keyClick(menu(), Qt::Key_1);
    QTRY_COMPARE(m_window->session().source().path, m_first);
}

void TestRecentFiles::aScreenReaderReadsTheItems() {
    remember({m_first, m_gone});
    auto *arrow = m_window->findChild<skin::MenuArrow *>();
    QAccessibleInterface *arrowAccess = QAccessible::queryAccessibleInterface(arrow);
    QVERIFY(arrowAccess);
    QCOMPARE(arrowAccess->text(QAccessible::Name), QString("Recent files"));
    QVERIFY(!arrowAccess->text(QAccessible::Description).isEmpty());
    // The arrow is inside the Add File button, whose description tells the key.
    QCOMPARE(arrowAccess->parent()->object(), addButton());
    QVERIFY(QAccessible::queryAccessibleInterface(addButton())
                ->text(QAccessible::Description)
                .contains("Alt+Down"));
    QVERIFY(arrowAccess->actionInterface());
    arrowAccess->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(menu()->isVisible());

    QAccessibleInterface *menuAccess = QAccessible::queryAccessibleInterface(menu());
    QVERIFY(menuAccess);
    QStringList names;
    QList<bool> disabled;
    for (int i = 0; i < menuAccess->childCount(); ++i) {
        QAccessibleInterface *child = menuAccess->child(i);
        if (child->role() == QAccessible::Separator)
            continue;
        names << child->text(QAccessible::Name);
        disabled << bool(child->state().disabled);
    }
    // "Choose a file...", the two files, "Clear the list": each named by what it says.
    QCOMPARE(names.size(), 4);
    QVERIFY(names[1].contains("first & best.wav"));
    QVERIFY(names[1].contains(m_media.filePath("Tom & Jerry")));
    QVERIFY(names[2].contains("gone.mp3"));
    QCOMPARE(disabled, (QList<bool>{false, false, true, false}));
}

void TestRecentFiles::choosingAFileAddsItAndMovesItUp() {
    remember({m_second, m_first});
    m_window->findChild<skin::MenuArrow *>()->click();
    QTRY_VERIFY(menu()->isVisible());
    fileItems()[1]->trigger();
    QTRY_COMPARE(m_window->session().source().path, m_first);
    // Shown as a dialog's choice is: its path, no message, no dialog.
    QCOMPARE(m_window->findChild<QLabel *>("lbl_path")->text(), m_first);
    QVERIFY(dialogs::takeMessages().isEmpty());
    QVERIFY(dialogs::takeFileDialogs().isEmpty());
    QCOMPARE(loadRecentFiles(), (QStringList{m_first, m_second}));
}

void TestRecentFiles::everyWayOfAddingRemembersTheFile() {
    // The dialog.
    dialogs::queueFileAnswer(m_first);
    addButton()->click();
    QTRY_COMPARE(m_window->session().source().path, m_first);
    QCOMPARE(loadRecentFiles(), QStringList{m_first});
    // The menu's own "Choose a file..." is the dialog.
    m_window->findChild<skin::MenuArrow *>()->click();
    QTRY_VERIFY(menu()->isVisible());
    dialogs::queueFileAnswer(m_second);
    menu()->actions().first()->trigger();
    QTRY_COMPARE(m_window->session().source().path, m_second);
    QCOMPARE(loadRecentFiles(), (QStringList{m_second, m_first}));
    // A drop, the command line and a second start all come through addSource.
    QVERIFY(m_window->sourceLoader().addSource(m_first));
    QCOMPARE(loadRecentFiles(), (QStringList{m_first, m_second}));
    // A file that cannot be added is not remembered.
    QVERIFY(!m_window->sourceLoader().addSource(m_gone));
    (void)dialogs::takeMessages();
    QCOMPARE(loadRecentFiles(), (QStringList{m_first, m_second}));
}

void TestRecentFiles::nothingOpensWhileALoadRuns() {
    remember({m_first});
    addButton()->setClickable(false); // as while a load or an export runs
    m_window->findChild<skin::MenuArrow *>()->click();
    addButton()->setFocus();
    QTest::keyClick(addButton(), Qt::Key_Down, Qt::AltModifier);
    QTest::qWait(50);
    QVERIFY(!menu()->isVisible());
}

void TestRecentFiles::clearTheList() {
    remember({m_first, m_second});
    m_window->findChild<skin::MenuArrow *>()->click();
    QTRY_VERIFY(menu()->isVisible());
    QAction *clear = menu()->actions().last();
    QVERIFY(clear->isEnabled());
    clear->trigger();
    QVERIFY(loadRecentFiles().isEmpty());
    menu()->hide();
    m_window->findChild<skin::MenuArrow *>()->click();
    QTRY_VERIFY(menu()->isVisible());
    QVERIFY(fileItems().isEmpty());
    QVERIFY(!menu()->actions().last()->isEnabled());
}

QUAVIX_SOUND_TEST_MAIN(TestRecentFiles)
#include "test_recent_files.moc"
