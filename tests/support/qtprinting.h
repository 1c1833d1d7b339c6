#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <ostream>

// Readable failure messages for Qt values: GoogleTest finds these by the
// argument's namespace, so they sit beside Qt's own (the global one).
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << '"' << bytes.toStdString() << '"';
}

inline void PrintTo(const QUuid &uuid, std::ostream *out)
{
    *out << uuid.toString().toStdString();
}
