#pragma once

#include "base/jsonreading.h"
#include "base/result.h"
#include "base/saturating.h"
#include "model/artefactitem.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QUuid>

namespace tarnel {

// The byte totals of a set of artefacts by the totals rule: each artefact adds
// its size, when it has one, to the total of its safety level, whatever its
// measurement status; an artefact without a size adds nothing. `safe` and
// `rebuildableButCostly` make the safe bytes. Protected bytes are never
// reclaimable.
//
// The scan pipeline keeps one of these up to date while sizes arrive
// (remove the old copy of an item, add the measured one), so that an interim
// result after every measured item costs O(1) instead of a pass over all
// artefacts. `of` is the same arithmetic from scratch, so both paths agree.
struct ScanTotals {
    qint64 safeBytes = 0;
    qint64 reviewBytes = 0;
    qint64 protectedBytes = 0;

    qint64 reclaimableBytes() const { return saturatingAdd(safeBytes, reviewBytes); }

    void add(const ArtefactItem &item);
    void remove(const ArtefactItem &item);
    void replace(const ArtefactItem &before, const ArtefactItem &after)
    {
        remove(before);
        add(after);
    }

    static ScanTotals of(const QList<ArtefactItem> &artefacts);

    bool operator==(const ScanTotals &) const = default;
};

// What one scan produced. A plain value, copied freely (the lists are shared
// until written to).
struct ScanResult {
    QList<ArtefactItem> artefacts; // in the order the scan produced them
    // The contexts the scan's items share (see SharedProject): a scan of
    // many projects holds each context once, not once more in this list.
    QList<SharedProject> projects;
    qint64 totalProjectCount = 0; // distinct project roots
    qint64 totalReclaimableBytes = 0;
    qint64 safeBytes = 0;
    qint64 reviewBytes = 0;
    qint64 protectedBytes = 0;
    qint64 measuredBytes = 0; // the pipeline's running count when the result was built

    // The shared result with nothing in it.
    static const ScanResult &empty();

    // A result whose totals follow the totals rule over `artefacts`.
    static ScanResult build(QList<ArtefactItem> artefacts, QList<SharedProject> projects, qint64 totalProjectCount,
                            qint64 measuredBytes);

    // The stored figures, which need not match the artefacts (a result read
    // from a file or the sample data keeps its figures).
    ScanTotals totals() const { return {safeBytes, reviewBytes, protectedBytes}; }
    void setTotals(const ScanTotals &totals);

    // The artefacts whose id is not in `ids`, in order, with the safety totals
    // recomputed from them; projects, project count and measured bytes stay.
    ScanResult removing(const QSet<QUuid> &ids) const;

    // Artefacts still pending or measuring become cancelled and lose their
    // size; every total is kept as it was.
    ScanResult cancellingUnmeasured() const;

    // The sum of the present sizes of the artefacts that satisfy `predicate`.
    template <typename Predicate>
    qint64 sumOfSizes(Predicate predicate) const
    {
        qint64 sum = 0;
        for (const ArtefactItem &item : artefacts) {
            if (item.sizeBytes && predicate(item))
                sum = saturatingAdd(sum, *item.sizeBytes);
        }
        return sum;
    }
};

// The number of distinct project roots among `projects` and the projects of
// `artefacts`.
qint64 countProjectRoots(const QList<SharedProject> &projects, const QList<ArtefactItem> &artefacts);

} // namespace tarnel
