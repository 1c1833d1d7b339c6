#pragma once

#include <QStringList>

// `tarnel-bench appstate --items N`: Select Safe, the items of a scope with
// everything selected, the largest group, the overview filter and twenty
// ignore rules over a generated result of N artefacts.
int runAppStateCommand(const QStringList &arguments);

// `tarnel-bench clean --items N`: N generated folders moved into a Trash
// under a temporary data home through the whole clean run, record included.
int runCleanCommand(const QStringList &arguments);

// `tarnel-bench records --count N`: one history page of 50 out of N records.
int runRecordsCommand(const QStringList &arguments);
