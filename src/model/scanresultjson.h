#pragma once

#include "base/fastjson.h"
#include "base/result.h"
#include "model/artefactitem.h"
#include "model/scanresult.h"

#include <QByteArray>

namespace tarnel {

// The one stored form of a scan's records, as the saved scan holds them:
// objects with their keys in ascending byte order, absent optionals left out,
// paths as file URLs, dates in ISO 8601 whole seconds. On reading, every
// member a writer always writes is required and an optional one may be
// missing or null; the totals are read as stored, never recomputed.
void writeJson(fastjson::Writer &writer, const ProjectContext &project);
void writeJson(fastjson::Writer &writer, const ArtefactItem &item);
void writeJson(fastjson::Writer &writer, const ScanResult &result);

// `strings` shares the texts that many records repeat; it must not outlive
// the parsed document.
Result<ProjectContext> readProjectContext(const fastjson::Record &record, fastjson::Interner &strings);
Result<ArtefactItem> readArtefactItem(const fastjson::Record &record, fastjson::Interner &strings);
Result<ScanResult> readScanResult(const fastjson::Record &record, fastjson::Interner &strings);

// A result on its own as a document, in the same form.
QByteArray encodeScanResult(const ScanResult &result);

} // namespace tarnel
