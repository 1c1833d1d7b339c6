/*
 * Finds and runs the `docker` client and turns its disk-usage report into items to show. Each
 * query goes through run, which locates the client anew and passes its output back as bytes;
 * makeItems takes such output as text and starts no process. There the text is split into lines,
 * each line decoded as a JSON object, its type looked up in a fixed table, and its figures read by
 * parseSize and countNote. A row without a usable type or size is left out silently, while a count
 * text that is no number costs the item only its note.
 */
#include "scan/dockeradapter.h"

#include "base/jsonreading.h"
#include "base/uuidtext.h"
#include "platform/files/filesystem.h"
#include "platform/toolprocess.h"
#include "scan/scantexts.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>

#include <charconv>
#include <cmath>
#include <limits>

namespace tarnel {

namespace {

// Horizontal white space only (space, tab and the other space separators);
// line breaks have already split the text.
bool isHorizontalSpace(char32_t c)
{
    return c == U'\t' || QChar::category(c) == QChar::Separator_Space;
}

// Works on code points, so a character outside the 16-bit range is classified whole instead of as
// two surrogates. Comparing begin with end in both loops stops them on text that is all white
// space, which gives an empty string.
QString trimmedHorizontal(const QString &text)
{
    const QList<uint> codePoints = text.toUcs4();
    qsizetype begin = 0;
    qsizetype end = codePoints.size();
    while (begin < end && isHorizontalSpace(codePoints.at(begin)))
        ++begin;
    while (end > begin && isHorizontalSpace(codePoints.at(end - 1)))
        --end;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(codePoints.constData()) + begin, end - begin);
}

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// Empty pieces are dropped, which lets "\r\n" act as one break: in "a\r\nb" the carriage return
// ends "a", the line feed finds nothing since the last break, and the result is "a" and "b".
QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    // Runs one step past the last character, so text without a final line break still yields its
    // last line.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isLineBreak(text.at(i))) {
            if (i > start)
                lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

// One line of `docker system df`. Keys other than these are ignored; one of
// these with a value that is not a string makes the line unreadable.
struct DFRow {
    QString type;
    std::optional<QString> totalCount;
    std::optional<QString> reclaimable;
};

std::optional<DFRow> decodeRow(const QString &line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue type = object.value(QStringLiteral("Type"));
    if (!type.isString())
        return std::nullopt;
    const Result<std::optional<QString>> totalCount = optionalString(object, QStringLiteral("TotalCount"));
    const Result<std::optional<QString>> reclaimable = optionalString(object, QStringLiteral("Reclaimable"));
    // "Active" and "Size" are read for their type alone: their text is not kept, but a wrong type
    // in either refuses the line.
    if (!totalCount || !optionalString(object, QStringLiteral("Active"))
        || !optionalString(object, QStringLiteral("Size")) || !reclaimable)
        return std::nullopt;
    return DFRow{type.toString(), *totalCount, *reclaimable};
}

// The fixed facts about one kind of row. The slug ends the item's pseudo path and is also the key
// by which makeItems knows a kind it has already met; the pointers refer to string literals, which
// live as long as the program.
struct RowKind {
    const char16_t *slug;
    ArtefactType type;
    SafetyLevel safety;
    bool protectedByRule;
    const char16_t *reason;
};

// Matches the type text exactly, letter case included. A type outside the table gives none, so
// makeItems skips the row; both volume names carry one slug and so count as one kind.
std::optional<RowKind> rowKind(const QString &type)
{
    // Docker has called the volumes row both names.
    static const RowKind volumes{u"volumes", ArtefactType::dockerVolume, SafetyLevel::protected_, true,
                                 u"Docker volumes hold real data and are Protected \u2014 Tarnel never cleans "
                                 u"them. Shown for inspection only."};
    static const QList<QPair<QString, RowKind>> table = {
        {QStringLiteral("Build Cache"),
         {u"build-cache", ArtefactType::dockerBuildCache, SafetyLevel::rebuildableButCostly, false,
          u"Docker build-cache space Docker reports as reclaimable. Recreated by your next build. "
          u"Inspection only \u2014 Tarnel can't move Docker objects to Trash."}},
        {QStringLiteral("Images"),
         {u"images", ArtefactType::dockerImage, SafetyLevel::reviewFirst, false,
          u"Space held by dangling and unused Docker images, as Docker reports it. Worth reviewing before "
          u"pruning. Inspection only \u2014 Tarnel can't move Docker objects to Trash."}},
        {QStringLiteral("Containers"),
         {u"containers", ArtefactType::dockerContainer, SafetyLevel::reviewFirst, false,
          u"Space held by stopped Docker containers, as Docker reports it. Worth reviewing before pruning. "
          u"Inspection only \u2014 Tarnel can't move Docker objects to Trash."}},
        {QStringLiteral("Local Volumes"), volumes},
        {QStringLiteral("Volumes"), volumes},
    };
    for (const auto &[name, kind] : table) {
        if (name == type)
            return kind;
    }
    return std::nullopt;
}

// Expects the unit in upper case, as parseSize passes it, so "kB" arrives as "KB". A binary unit
// such as "KiB" matches nothing, which makes the size unreadable instead of slightly wrong.
std::optional<double> unitFactor(const QString &unit)
{
    if (unit.isEmpty() || unit == u"B")
        return 1.0;
    if (unit == u"KB")
        return 1e3;
    if (unit == u"MB")
        return 1e6;
    if (unit == u"GB")
        return 1e9;
    if (unit == u"TB")
        return 1e12;
    if (unit == u"PB")
        return 1e15;
    return std::nullopt;
}

} // namespace

DockerAdapter::DockerAdapter(platform::DockerToolPaths paths) : m_paths(std::move(paths)) {}

std::optional<DockerAdapter::Executable> DockerAdapter::locateExecutable() const
{
    const platform::FileSystem &fs = platform::posixFileSystem();
    for (const QString &candidate : m_paths.candidates) {
        if (fs.isExecutableFile(candidate.toUtf8()))
            return Executable{candidate, {}};
    }
    // The environment tool looks `docker` up itself, so the name travels as its first argument.
    // Success here says only that this tool can run, not that a client exists; that shows when it
    // is run.
    if (!m_paths.environmentTool.isEmpty() && fs.isExecutableFile(m_paths.environmentTool.toUtf8()))
        return Executable{m_paths.environmentTool, {QStringLiteral("docker")}};
    return std::nullopt;
}

std::optional<QByteArray> DockerAdapter::run(const QStringList &arguments, const CancellationToken &cancellation) const
{
    const std::optional<Executable> executable = locateExecutable();
    if (!executable)
        return std::nullopt;
    // Leading arguments must come first: through the environment tool the command reads `docker
    // version ...`, while a direct candidate adds nothing.
    platform::ToolResult output = platform::runTool(executable->program, executable->leadingArguments + arguments,
                                                    cancellation);
    if (!output)
        return std::nullopt;
    return std::move(output).value();
}

// Asking for the server's version makes the client contact the daemon, so an installed client
// without a running daemon counts as unavailable.
bool DockerAdapter::isAvailable(const CancellationToken &cancellation) const
{
    return run({QStringLiteral("version"), QStringLiteral("--format"), QStringLiteral("{{.Server.Version}}")},
               cancellation)
        .has_value();
}

QList<ArtefactItem> DockerAdapter::makeItems(const QString &text)
{
    QList<ArtefactItem> items;
    // Each kind is one pseudo location: a repeated row would count the same
    // bytes again, so the first row of a kind that gives an item is the
    // only one.
    QSet<QString> kindsMet;
    const QStringList lines = splitLines(text);
    for (const QString &rawLine : lines) {
        const QString line = trimmedHorizontal(rawLine);
        if (line.isEmpty())
            continue;
        const std::optional<DFRow> row = decodeRow(line);
        if (!row)
            continue;
        const std::optional<RowKind> kind = rowKind(row->type);
        if (!kind || !row->reclaimable || kindsMet.contains(QString::fromUtf16(kind->slug)))
            continue;
        // A share in parentheses may follow the figure: "1.2GB (50%)" is cut to "1.2GB ", whose
        // trailing space parseSize trims, giving 1,200,000,000 bytes. Text with nothing but "("
        // leaves no pieces and is passed on whole, to be refused there.
        const QStringList pieces = row->reclaimable->split(QLatin1Char('('), Qt::SkipEmptyParts);
        const QString sizeText = pieces.isEmpty() ? *row->reclaimable : pieces.first();
        const std::optional<qint64> bytes = parseSize(sizeText);
        if (!bytes || *bytes <= 0)
            continue;

        ArtefactItem item;
        item.id = newUuid();
        // Not a path on disk, only a stable name for the kind, the same in every scan.
        item.path = QStringLiteral("docker://local/") + QString::fromUtf16(kind->slug);
        item.displayName = title(kind->type);
        item.ecosystem = EcosystemCategory::docker;
        item.artefactType = kind->type;
        item.sizeBytes = *bytes;
        item.measurementStatus = MeasurementStatus::calculated;
        item.safetyLevel = kind->safety;
        item.reason = QString::fromUtf16(kind->reason);
        item.riskNote = countNote(row->totalCount);
        item.isRecentlyActive = false;
        item.isSelectedByDefault = false;
        item.isProtectedByRule = kind->protectedByRule;
        items.append(item);
        // Marked only once an item was added, so an unreadable or zero row does not use up its
        // kind for a later row.
        kindsMet.insert(QString::fromUtf16(kind->slug));
    }
    return items;
}

// Splits the text into a leading number and a unit: "1.5 kB" becomes "1.5" and "KB", hence 1,500.
// A sign or a word in front leaves the number empty and gives none, so "-5MB" and "N/A" are both
// unreadable.
std::optional<qint64> DockerAdapter::parseSize(const QString &text)
{
    const QString trimmed = trimmedHorizontal(text);
    if (trimmed.isEmpty())
        return std::nullopt;

    const QList<uint> codePoints = trimmed.toUcs4();
    qsizetype numberEnd = 0;
    while (numberEnd < codePoints.size()
           && (codePoints.at(numberEnd) == U'.' || QChar::isNumber(char32_t(codePoints.at(numberEnd)))))
        ++numberEnd;
    const QString numberText = QString::fromUcs4(reinterpret_cast<const char32_t *>(codePoints.constData()), numberEnd);
    const QString unit = trimmedHorizontal(
                             QString::fromUcs4(reinterpret_cast<const char32_t *>(codePoints.constData()) + numberEnd,
                                               codePoints.size() - numberEnd))
                             .toUpper();

    // Only plain ASCII digits and one point read as a C-locale decimal; other
    // numeric characters (superscripts, other scripts' digits) do not.
    const QByteArray ascii = numberText.toLatin1();
    if (ascii.isEmpty() || numberText.size() != ascii.size())
        return std::nullopt;
    for (const char c : ascii) {
        if (c != '.' && (c < '0' || c > '9'))
            return std::nullopt;
    }
    double number = 0;
    const auto [end, error] = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), number);
    // The parse must use up the whole number: "1.2.3" stops after "1.2" and is refused, and a lone
    // "." is no number at all.
    if (error != std::errc() || end != ascii.constData() + ascii.size())
        return std::nullopt;

    const std::optional<double> factor = unitFactor(unit);
    if (!factor)
        return std::nullopt;
    const double bytes = number * *factor;
    // Converting a double outside the 64-bit range is undefined behaviour;
    // such a figure is nonsense from the tool and gives no size at all.
    constexpr double limit = 9223372036854775808.0; // 2^63
    // The upper bound is excluded because 2^63 is one more than the largest qint64, while -2^63
    // itself fits. So 9000PB (9e18) is kept and 10000PB (1e19) gives none.
    if (!std::isfinite(bytes) || bytes >= limit || bytes < -limit)
        return std::nullopt;
    // Drops any fraction of a byte: "0.5B" becomes 0, which makeItems then leaves out.
    return static_cast<qint64>(bytes);
}

// Accepts an optional sign and ASCII digits, nothing else, not even spaces. "12" and "+12" give a
// note; "0", "-3", "+" and "12 items" give none.
std::optional<QString> DockerAdapter::countNote(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    const QByteArray ascii = text->toLatin1();
    if (ascii.size() != text->size())
        return std::nullopt;
    const char *begin = ascii.constData();
    const char *end = begin + ascii.size();
    bool negative = false;
    // The sign is taken off by hand because std::from_chars does not accept a leading plus.
    if (*begin == '+' || *begin == '-') {
        negative = *begin == '-';
        ++begin;
    }
    if (begin == end)
        return std::nullopt;
    for (const char *p = begin; p != end; ++p) {
        if (*p < '0' || *p > '9')
            return std::nullopt;
    }
    // A negative count can never reach 1, so only its syntax matters.
    if (negative)
        return std::nullopt;
    qint64 count = 0;
    const auto [stop, error] = std::from_chars(begin, end, count);
    // The digits are already checked, so an error here means a count too large for 64 bits; it
    // gives no note instead of a clipped number.
    if (error != std::errc() || stop != end || count < 1)
        return std::nullopt;
    return scantext::dockerObjectCount(count);
}

} // namespace tarnel
