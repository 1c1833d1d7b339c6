#pragma once

#include <QObject>
#include <QString>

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

} // namespace tarnel::testing
