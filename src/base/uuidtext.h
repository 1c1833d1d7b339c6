#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace tarnel {

// UUIDs are written as 36 upper-case characters, 8-4-4-4-12, without braces.
QString uuidText(const QUuid &uuid);

// Accepts exactly 8-4-4-4-12 hexadecimal digits (either case), nothing else:
// no braces, no spaces, no shortened forms.
std::optional<QUuid> parseUuidText(const QString &text);

QUuid newUuid();

} // namespace tarnel
