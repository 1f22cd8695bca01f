#pragma once

#include <ostream>
#include <string>

#include <stlmesh/ReportFields.h>

// One file's report, as the library defines its fields, printed either as an
// indented block under the file's path or as one JSON object per line
// ("file" first, then the keys in order).
class FileReport {
public:
    explicit FileReport(std::string path, stlmesh::ReportFields fields = {})
        : filePath(std::move(path)), report(std::move(fields)) {}

    // Numbers in the viewer's format: 6 significant digits, the box with
    // 3 decimals; a flag as yes or no.
    void printText(std::ostream& out) const;
    // A box as {"min": [x, y, z], "max": [x, y, z]}.
    void printJson(std::ostream& out) const;

private:
    std::string filePath;
    stlmesh::ReportFields report;
};
