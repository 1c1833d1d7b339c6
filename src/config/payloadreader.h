#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

namespace tarnel {

// Reads the members of one object of a store's file. The first problem is
// kept (shared with the readers of nested objects) and names the member by
// its place in the file, such as "rules[2].kind"; later reads then return
// their fallbacks, and the caller checks error() once at the end.
class PayloadReader {
public:
    explicit PayloadReader(QJsonObject object);

    // Missing or null reads as the fallback; any other type is an error.
    bool optionalBool(const QString &key, bool fallback);
    qint64 optionalInteger(const QString &key, qint64 fallback);
    std::optional<QString> optionalString(const QString &key);
    QJsonArray optionalArray(const QString &key);
    QString requiredString(const QString &key);

    // A reader for the element `index` of the array member `key`, which must be an object.
    PayloadReader element(const QString &key, const QJsonArray &array, qsizetype index);

    void failInvalidValue(const QString &key, const QString &value);
    void failWrongType(const QString &key, const QString &expected);

    // The place of a member in the file, for error texts.
    QString where(const QString &key) const;
    bool failed() const { return m_error->has_value(); }
    std::optional<QString> error() const { return *m_error; }

private:
    PayloadReader(QJsonObject object, QString context, std::shared_ptr<std::optional<QString>> error);
    std::optional<QJsonValue> present(const QString &key) const;
    void fail(const QString &message);

    QJsonObject m_object;
    QString m_context;
    std::shared_ptr<std::optional<QString>> m_error;
};

} // namespace tarnel
