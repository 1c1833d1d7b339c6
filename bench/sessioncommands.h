#pragma once

#include <QStringList>

// `tarnel-bench snapshot --items N`: saves and loads a scan snapshot of N
// artefacts (each in a project) through the snapshot store.
int runSnapshotCommand(const QStringList &arguments);

// `tarnel-bench history --records N --projects M`: records a scan in a
// history of N records of M repositories each, then restores its match.
int runHistoryCommand(const QStringList &arguments);

// `tarnel-bench session ROOT...`: one scan through the scan session, with the
// event loop running, beside the same scan straight through the pipeline.
int runSessionCommand(const QStringList &arguments);
