#pragma once

// The globs of path-pattern ignore rules, over case-folded code points: "*"
// and "?" within one component, "**" for zero or more whole components.
// IgnoreRule and IgnoreRuleMatcher match through these; nothing else should.

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarnel::pathglob {

using Folded = std::u32string;
using FoldedView = std::u32string_view;

Folded folded(QStringView text);

// "*" is any run of characters, "?" exactly one, anything else itself, over
// case-folded code points. Two pointers with one back-track point: linear in
// practice, never worse than the product of the two lengths.
bool segmentMatches(FoldedView pattern, FoldedView text);

// The wildcards never stand for "/", so each "/" of the text must meet a "/"
// of the pattern and the pieces between them match one by one. Path
// components hold no "/", which keeps this to one segmentMatches call.
bool globMatchesFolded(FoldedView pattern, FoldedView text);

// A piece of a pattern between two "/", or a whole pattern without one: it
// holds no "/", and neither does a path component, so a piece is matched
// against a component by segmentMatches alone.
struct PatternPiece {
    bool anyComponents = false; // exactly "**": zero or more whole components
    Folded glob;
};

PatternPiece pieceOf(const QString &text);

// "**" pieces absorb any number of components, every other piece exactly one,
// so the two-pointer wildcard walk is exact here: on a mismatch only the
// latest "**" needs to take one more component. O(|pattern| × |components|).
// `glob` matches one piece against one component: segmentMatches where
// neither can hold a "/".
template <typename Glob>
bool piecesMatch(const std::vector<PatternPiece> &pattern, const std::vector<FoldedView> &components, Glob glob)
{
    size_t p = 0;
    size_t c = 0;
    size_t starP = FoldedView::npos;
    size_t starC = 0;
    while (c < components.size()) {
        if (p < pattern.size() && pattern[p].anyComponents) {
            starP = p++;
            starC = c;
        } else if (p < pattern.size() && glob(pattern[p].glob, components[c])) {
            ++p;
            ++c;
        } else if (starP != FoldedView::npos) {
            p = starP + 1;
            c = ++starC;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p].anyComponents)
        ++p;
    return p == pattern.size();
}

struct CompiledPattern {
    bool matchesNothing = true;
    bool wholePath = false;
    std::vector<PatternPiece> pieces;
};

CompiledPattern compilePattern(const QString &pattern);

// A path split and case-folded for the patterns: standardized, links not
// resolved, the root left out. The components are views into `text`, so a
// matcher reuses both buffers from one artefact to the next.
struct PatternComponents {
    Folded text;
    std::vector<FoldedView> components;

    void assign(const QString &path);
};

bool compiledPatternMatches(const CompiledPattern &pattern, const std::vector<FoldedView> &components);

} // namespace tarnel::pathglob
