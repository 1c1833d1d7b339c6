#pragma once

#include <QStringList>

// tarnel-bench downloads DIR: builds the Downloads report of DIR as the
// application does and prints its figures and the time it took.
int runDownloadsCommand(const QStringList &arguments);
