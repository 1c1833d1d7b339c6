#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace tarnel::testing {

// The child of `root` named `name` (its objectName), at any depth; fails the
// running test when there is none, naming it.
template <typename T = QWidget>
T *namedChild(const QObject *root, const QString &name)
{
    T *found = root->findChild<T *>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// The child of `root` named `name` while it shows within `root` (it and
// everything between them not hidden); null when it is hidden or missing.
template <typename T = QWidget>
T *visibleChild(const QWidget *root, const QString &name)
{
    T *found = root->findChild<T *>(name);
    return found && found->isVisibleTo(root) ? found : nullptr;
}

} // namespace tarnel::testing
