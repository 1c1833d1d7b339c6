#pragma once

#include "base/datetext.h"
#include "model/artefactitem.h"

#include <QObject>

namespace tarnel {

class IgnoreRuleStore;
class Navigation;
class ResultViews;
class ScanSessionController;

namespace platform {
class FileSystem;
}

// Ignore rules made from an artefact's detail, and the rules applied to the
// result on screen: what a rule matches leaves the result (and with it the
// selection, which follows the session) and the detail at once. Lives on the GUI thread.
class IgnoreActions final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IgnoreActions)

public:
    IgnoreActions(IgnoreRuleStore &rules, ScanSessionController &session, Navigation &navigation,
                  const ResultViews &views, const platform::FileSystem &fileSystem, Clock clock,
                  QObject *parent = nullptr);

    // Whether "ignore this project" applies: the artefact has a project.
    static bool canIgnoreProject(const ArtefactItem &item);

    void ignoreFolder(const ArtefactItem &item);
    void ignoreProject(const ArtefactItem &item);
    // "Ignore all <type>": every artefact of the type, wherever it lies.
    void ignoreArtefactType(ArtefactType type);
    // Takes what the enabled rules match out of the result on screen.
    void applyIgnoreRules();

private:
    IgnoreRuleStore &m_rules;
    ScanSessionController &m_session;
    Navigation &m_navigation;
    const ResultViews &m_views;
    const platform::FileSystem &m_fs;
    Clock m_clock;
};

} // namespace tarnel
