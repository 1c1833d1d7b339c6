#pragma once

// What every screen test stands on: a real AppStore over a temporary home
// and data folder, a scan that completes with the result the test builds,
// and screenshots written where they can be looked at.

#include "app/appstore.h"
#include "config/ignorerulestore.h"
#include "config/settingsstore.h"
#include "model/artefactitem.h"
#include "model/scanresult.h"
#include "platform/trash/trash.h"
#include "support/fakeclock.h"
#include "support/fakeexporter.h"
#include "support/fakehome.h"
#include "support/recordingworkspace.h"
#include "support/scriptedscanengine.h"
#include "support/treebuilder.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

class QWidget;

namespace tarnel::testing {

class ScreenHarness {
public:
    // With `onboarded`, onboarding is completed and the harness's tree is
    // the one scan folder, so "Scan" and "Scan Again" work as in the app.
    explicit ScreenHarness(bool onboarded = true);
    // A file the stores find in the data folder when they start, such as a
    // damaged settings.json.
    struct DataFile {
        QString name;
        QByteArray bytes;
    };
    // `trashOperation`, when given, moves what a clean or a Downloads move
    // moves (one item at a time) instead of the system Trash.
    ScreenHarness(bool onboarded, const QList<DataFile> &dataFiles, platform::TrashOperation trashOperation = {});
    ~ScreenHarness();
    ScreenHarness(const ScreenHarness &) = delete;
    ScreenHarness &operator=(const ScreenHarness &) = delete;

    AppStore &store() { return *m_store; }
    FakeHome &home() { return m_home; }
    // Rooted in <home>/work; artefacts built by folderItem() live here.
    TreeBuilder &tree() { return m_tree; }
    RecordingWorkspace &workspace() { return *m_workspace; }
    FakeExporter &exporter() { return m_exporter; }

    // A completed live scan of the harness's tree that finds `result`: the
    // result is shown with a write authorisation, as after a real scan.
    // Fails the current test when the scan does not complete.
    void showScan(const ScanResult &result);
    // What scans started from a screen ("Scan Again", the Scan menu) find.
    void setNextScanResult(const ScanResult &result) { m_nextResult = result; }
    // From now on scans are driven by the test through this engine (progress,
    // interim results, finish) instead of completing at once.
    ScriptedScanEngine &useScriptedEngine();

    // A real folder `relative` under tree() holding one file of `bytes`, as a
    // node_modules artefact of the project named by the first component.
    ArtefactItem folderItem(const QString &relative, SafetyLevel level = SafetyLevel::safe, qint64 bytes = 100);
    static ScanResult resultOf(const QList<ArtefactItem> &items);
    // Realistic content for layout checks. The sample workspace, and a large
    // workspace: 5,000 artefacts of every ecosystem and safety in 200
    // repositories with long names, some sizes still unknown. Neither exists
    // on disk; both are shown, not cleaned.
    static ScanResult sampleResult();
    static ScanResult largeResult();

    // How the store's folder asker answers from now on, in place of the
    // panel; until a test says, as a cancelled panel.
    void answerFolderQuestions(FolderAsker asker) { m_folderAnswers = std::move(asker); }

    // Moves the store's clock on, as time passing while a screen stays open.
    void advanceClock(qint64 seconds) { m_clock.advance(seconds); }

    // Names in the fake home's Trash.
    QStringList trashFiles() const;

private:
    FakeHome m_home;
    TreeBuilder m_tree;
    std::shared_ptr<RecordingWorkspace> m_workspace = std::make_shared<RecordingWorkspace>();
    FakeExporter m_exporter;
    ScanResult m_nextResult;
    std::unique_ptr<ScriptedScanEngine> m_scripted;
    // Stands still from the harness's start, so two values made apart in a
    // test tell the same time.
    FakeClock m_clock{QDateTime::currentDateTimeUtc()};
    FolderAsker m_folderAnswers;
    std::unique_ptr<AppStore> m_store;
};

// Saves a grab of `widget` as <build>/screens/<name>.png, after pending
// layout requests have run, and returns the file's path (empty on failure).
// A `ratio` draws it as a screen of that ratio shows it (2 for
// QT_SCALE_FACTOR=2); 0 keeps the widget's own.
QString saveScreenshot(QWidget *widget, const QString &name, qreal ratio = 0);

// `widget` drawn as on a screen of `ratio`: an image of its size times the
// ratio, the ratio set on it before anything is painted, as a window's
// backing store is. Icons, symbols and painted pieces that take their ratio
// from the device they are painted on come out sharp and at full size.
QImage renderedAtRatio(QWidget *widget, qreal ratio);

// What the window holding `widget` shows in `area` (in the window's
// coordinates): the pixels its backing store was last painted with, at the
// window's ratio, whatever was repainted since. The offscreen platform's
// QScreen::grabWindow cuts a window at a scale factor above 1 to its size in
// points, so the backing store is read instead.
QImage shownOnScreen(QWidget *widget, const QRect &area);

// Makes the folders `names` in the harness's fake home; fails the current
// test when one cannot be made.
void makeHomeFolders(ScreenHarness &harness, const QStringList &names);

// Deletes what was handed to deleteLater(), as the event loop's next turn
// would.
void flushDeletes();

// Lets queued work (coalesced refreshes, layouts, queued calls) run: three
// turns of the event loop.
void settleEvents();

// Whether every presenter under `root` has delivered what its parts changed
// (its coalescer has nothing pending): the widgets have followed the store.
bool presentersHaveDelivered(const QObject *root);

} // namespace tarnel::testing
