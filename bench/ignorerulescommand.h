#pragma once

#include <QStringList>

// `tarnel-bench ignore-rules [--items N]`: twenty rules, five of each kind,
// applied to N artefacts (5,000 by default) whose folders exist on disk, as a
// rules change re-applies them to the result on screen.
int runIgnoreRulesCommand(const QStringList &arguments);
