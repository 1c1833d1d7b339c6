#pragma once

#include <QByteArray>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <optional>

namespace tarnel::testing {

// A temporary home folder. While it lives, HOME and the XDG folders point into
// it, so QStandardPaths and everything built on it stay out of the real home.
class FakeHome {
public:
    FakeHome();
    ~FakeHome();
    FakeHome(const FakeHome &) = delete;
    FakeHome &operator=(const FakeHome &) = delete;

    QString path() const { return m_root; }
    // Where the application keeps its data inside this home.
    QString dataFolder() const;
    // Sets a variable, or unsets it given none; it is put back as it was
    // found when this home goes.
    void setVariable(const char *name, const std::optional<QByteArray> &value);

private:
    QTemporaryDir m_temporary;
    QString m_root;
    std::map<QByteArray, std::pair<bool, QByteArray>> m_saved;
};

} // namespace tarnel::testing
