#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <regex>

#include <stlmesh/StlModel.h>

#include "ToolFixtures.h"
#include "ToolProcess.h"

using stlmesh::StlModel;

// stltool check against Debian's admesh on the default model, a real-looking
// solid in both encodings, and on copies of it with holes, turned normals and facets wound the
// other way. admesh pairs facets at exactly equal corners (--exact), and its
// "original" column is the file as read, before any repair; what corresponds:
//   Number of facets                 = triangles
//   sum of k x facets with k disconnected edges = boundary edges (manifold files)
//   Normals fixed (--normal-values)  = disagreeing normals (unit normals)
//   Facets reversed (--normal-directions) x 3 = inconsistent edges (lone facets)

namespace {

using namespace toolfixtures;
using nlohmann::json;

std::string admeshReport(const std::string& flags, const std::string& path) {
    const std::string command = std::string(STLVIEW_ADMESH) + " " + flags + " '" + path + "'";
    std::string report;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            report.append(buffer, n);
        pclose(pipe);
    }
    return report;
}

// The first number after the label.
uint32_t admeshNumber(const std::string& report, const std::string& label) {
    std::smatch match;
    const std::regex pattern(label + R"(\s*:\s*(\d+))");
    EXPECT_TRUE(std::regex_search(report, match, pattern)) << label << " in\n" << report;
    return match.empty() ? 0 : uint32_t(std::stoul(match[1]));
}

json checkJson(const std::string& path) {
    const ToolRun run = runTool({"check", "--json", path});
    EXPECT_EQ(run.err, "");
    return json::parse(run.out);
}

// The default model's records, changed record by record.
struct Records {
    std::string header;
    std::vector<std::string> records;

    explicit Records(const std::string& bytes) : header(bytes.substr(0, 80)) {
        for (size_t at = 84; at + 50 <= bytes.size(); at += 50)
            records.push_back(bytes.substr(at, 50));
    }
    std::string bytes() const {
        std::string result = header;
        StlEncoder::appendLittleEndian(result, uint32_t(records.size()), 4);
        for (const std::string& record : records) result += record;
        return result;
    }
    void turnNormal(size_t facet) {
        for (int i = 0; i < 3; ++i) records[facet][4 * i + 3] ^= char(0x80);
    }
    void reverseWinding(size_t facet) {
        std::string& record = records[facet];
        const std::string second = record.substr(24, 12);
        record.replace(24, 12, record.substr(36, 12));
        record.replace(36, 12, second);
    }
};

// Facets far apart on the solid, so that no two share an edge.
const size_t kFarApart[] = {100, 12000, 27000, 41000};

TEST(AdmeshCrossCheck, CountsMatchAdmeshOnARealLookingSolid) {
    const std::string directory = makeTestDirectory();
    const Records model(readAll(DEFAULT_MODEL_PATH));
    Records holes = model, turned = model, reversed = model;
    for (auto facet = std::rbegin(kFarApart); facet != std::rend(kFarApart); ++facet) {
        holes.records.erase(holes.records.begin() + long(*facet));
    }
    for (size_t facet : kFarApart) turned.turnNormal(facet);
    for (size_t facet : {kFarApart[0], kFarApart[2]}) reversed.reverseWinding(facet);
    const std::string ascii = directory + "model_ascii.stl";
    StlModel written;
    ASSERT_TRUE(written.read(DEFAULT_MODEL_PATH));
    ASSERT_TRUE(written.saveAscii(ascii.c_str(), nullptr));
    struct Case {
        std::string path;
        const char* admeshFlags;
    };
    const Case cases[] = {
        {writeIn(directory, "model.stl", model.bytes()), "--exact"},
        {writeIn(directory, "holes.stl", holes.bytes()), "--exact"},
        {writeIn(directory, "turned.stl", turned.bytes()), "--exact --normal-values"},
        {writeIn(directory, "reversed.stl", reversed.bytes()), "--exact --normal-directions"},
        {ascii, "--exact"},
    };
    for (const Case& file : cases) {
        SCOPED_TRACE(file.path);
        const std::string report = admeshReport(file.admeshFlags, file.path);
        const json health = checkJson(file.path);
        EXPECT_EQ(health["triangles"].get<uint32_t>(), admeshNumber(report, "Number of facets"));
        EXPECT_EQ(health["non_manifold_edges"].get<uint32_t>(), 0u);
        EXPECT_EQ(health["boundary_edges"].get<uint32_t>(),
                  admeshNumber(report, "Facets with 1 disconnected edge") +
                      2 * admeshNumber(report, "Facets with 2 disconnected edges") +
                      3 * admeshNumber(report, "Facets with 3 disconnected edges"));
    }
    const std::string turnedReport = admeshReport(cases[2].admeshFlags, cases[2].path);
    EXPECT_EQ(checkJson(cases[2].path)["disagreeing_normals"].get<uint32_t>(),
              admeshNumber(turnedReport, "Normals fixed"));
    const std::string reversedReport = admeshReport(cases[3].admeshFlags, cases[3].path);
    EXPECT_EQ(checkJson(cases[3].path)["inconsistent_edges"].get<uint32_t>(),
              3 * admeshNumber(reversedReport, "Facets reversed"));
    // And the damage was seen at all.
    EXPECT_EQ(checkJson(cases[0].path)["sound"], true);
    EXPECT_EQ(checkJson(cases[1].path)["boundary_edges"].get<uint32_t>(), 12u);
    EXPECT_EQ(checkJson(cases[2].path)["disagreeing_normals"].get<uint32_t>(), 4u);
    EXPECT_EQ(checkJson(cases[3].path)["inconsistent_edges"].get<uint32_t>(), 6u);
}

}  // namespace
