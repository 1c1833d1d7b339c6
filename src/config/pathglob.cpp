/*
 * Turns patterns and paths into case-folded code points and decides whether they match. A pattern
 * is compiled into pieces, a path is cut into components, and the two meet in
 * compiledPatternMatches. A pattern with a slash must cover the whole path from the root, while
 * one without a slash needs just one component that fits. Both sides must be folded beforehand,
 * since the matching compares code points exactly.
 */
#include "config/pathglob.h"

#include "base/paths.h"
#include "base/whitespace.h"
#include "config/ignorerule_p.h"

#include <QChar>

namespace tarnel::pathglob {

namespace {

using ignorepaths::expandTildeInValue;
using ignorepaths::isFileSystemPath;
using ignorepaths::isPseudoUrl;
using ignorepaths::urlPath;

// Case-folded code points, as toUcs4 would give them (a lone surrogate
// becomes U+FFFD), with a short road for ASCII.
void appendFolded(QStringView text, Folded &out)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit < 0x80) {
            out.push_back(unit >= u'A' && unit <= u'Z' ? char32_t(unit + (u'a' - u'A')) : char32_t(unit));
            continue;
        }
        char32_t codePoint = unit;
        // A valid pair is joined and ++i skips its second half, so "?" takes a character outside
        // the BMP as one code point, not two.
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(text.at(i + 1).unicode()))
            codePoint = QChar::surrogateToUcs4(unit, text.at(++i).unicode());
        else if (QChar::isSurrogate(unit))
            codePoint = QChar::ReplacementCharacter;
        out.push_back(QChar::toCaseFolded(codePoint));
    }
}

void splitAtSlashes(FoldedView text, std::vector<FoldedView> &segments)
{
    segments.clear();
    size_t start = 0;
    for (size_t slash = text.find(U'/'); slash != FoldedView::npos; slash = text.find(U'/', start)) {
        segments.push_back(text.substr(start, slash - start));
        start = slash + 1;
    }
    segments.push_back(text.substr(start));
}

} // namespace

Folded folded(QStringView text)
{
    Folded result;
    result.reserve(static_cast<size_t>(text.size()));
    appendFolded(text, result);
    return result;
}

// With "*ab" on "aab", the star first stands for nothing, "a" fits and "b" fails on the second
// "a"; the star then takes one character and "ab" fits the rest.
bool segmentMatches(FoldedView pattern, FoldedView text)
{
    size_t p = 0;
    size_t t = 0;
    size_t starP = FoldedView::npos;
    size_t starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == U'*') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (starP != FoldedView::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

bool globMatchesFolded(FoldedView pattern, FoldedView text)
{
    if (pattern.find(U'/') == FoldedView::npos && text.find(U'/') == FoldedView::npos)
        return segmentMatches(pattern, text);
    std::vector<FoldedView> patternSegments;
    std::vector<FoldedView> textSegments;
    splitAtSlashes(pattern, patternSegments);
    splitAtSlashes(text, textSegments);
    if (patternSegments.size() != textSegments.size())
        return false;
    for (size_t i = 0; i < patternSegments.size(); ++i) {
        if (!segmentMatches(patternSegments[i], textSegments[i]))
            return false;
    }
    return true;
}

PatternPiece pieceOf(const QString &text)
{
    return PatternPiece{text == QLatin1String("**"), folded(text)};
}

CompiledPattern compilePattern(const QString &pattern)
{
    const QString p = trimmedHorizontalSpace(expandTildeInValue(pattern));
    CompiledPattern compiled;
    if (p.isEmpty())
        return compiled;
    compiled.matchesNothing = false;
    compiled.wholePath = p.contains(QLatin1Char('/'));
    if (compiled.wholePath) {
        // Empty parts are skipped, so "/a/b" and "a/b" give the same two pieces. "build/" becomes
        // a whole-path pattern with the single piece "build", which fits only a path of that one
        // component.
        for (const QString &piece : p.split(QLatin1Char('/'), Qt::SkipEmptyParts))
            compiled.pieces.push_back(pieceOf(piece));
    } else {
        compiled.pieces.push_back(PatternPiece{false, folded(p)});
    }
    return compiled;
}

void PatternComponents::assign(const QString &path)
{
    QString standardized;
    if (isFileSystemPath(path))
        standardized = standardizedPath(path);
    else if (isPseudoUrl(path))
        standardized = standardizedPath(urlPath(path));
    // Both are emptied before the early return, so the root, or a value that is no path, keeps no
    // components of the previous path. The views point into text, so it must be complete before it
    // is split.
    text.clear();
    components.clear();
    if (standardized.size() <= 1)
        return;
    appendFolded(QStringView(standardized).mid(1), text);
    splitAtSlashes(text, components);
}

bool compiledPatternMatches(const CompiledPattern &pattern, const std::vector<FoldedView> &components)
{
    // A blank pattern has no pieces, so this test must come before front() is called below.
    if (pattern.matchesNothing)
        return false;
    if (pattern.wholePath)
        return piecesMatch(pattern.pieces, components, segmentMatches);
    for (const FoldedView component : components) {
        if (segmentMatches(pattern.pieces.front().glob, component))
            return true;
    }
    return false;
}

} // namespace tarnel::pathglob
