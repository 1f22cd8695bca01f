/*
 * Defines the convert subcommand, which reads one mesh file and writes it as another, optionally
 * scaled, moved or renamed. Parsing fills a shared ConvertOptions, then the command's callback
 * runs chooseFormat, which settles the format and refuses options that do not fit it. The returned
 * function later hands the same options to convert, which relies on those checks and reports file
 * errors through its exit code.
 */
#include <CLI/CLI.hpp>
#include <cfloat>
#include <memory>

#include <stlmesh/LengthUnit.h>
#include <stlmesh/MeshFileWriter.h>
#include <stlmesh/MeshFormat.h>
#include <stlmesh/StlModel.h>

#include "CheckedOptions.h"
#include "ExitCode.h"
#include "ModelRead.h"
#include "Subcommand.h"

using stlmesh::LengthUnit;
using stlmesh::lengthUnitNamed;
using stlmesh::lengthUnitNameList;
using stlmesh::Matrix4;
using stlmesh::MeshFormat;
using stlmesh::meshFormatNamed;
using stlmesh::meshFormatNameList;
using stlmesh::meshFormatOfPath;
using stlmesh::MeshWriteOptions;
using stlmesh::StlModel;
using stlmesh::writeMeshFile;

namespace {

// The strings and flags come straight from the command line; format is derived from them by
// chooseFormat and must be settled before convert runs.
struct ConvertOptions {
    std::string inPath;
    std::string outPath;
    std::string formatName;
    std::string unitName;
    MeshFormat format = MeshFormat::stl;
    bool ascii = false;
    bool binary = false;
    float scale = 1.0f;
    // Empty when --translate is not given, otherwise X, Y, Z.
    std::vector<float> translation;
    std::string name;
    const CLI::Option* nameOption = nullptr;  // given: name replaces IN's
};

// Scales about the origin, then moves: p' = scale * p + translation. The
// writers turn normals by the same matrix without its translation.
Matrix4 transformOf(const ConvertOptions& options) {
    Matrix4 m{};
    // The translation sits in elements 12 to 14. With scale 2 and translation 10,0,0 the point
    // (1,2,3) goes to (12,4,6).
    m[0] = m[5] = m[10] = options.scale;
    m[15] = 1.0f;
    if (options.translation.size() == 3) {
        m[12] = options.translation[0];
        m[13] = options.translation[1];
        m[14] = options.translation[2];
    }
    return m;
}

bool isMoved(const ConvertOptions& options) {
    // The exact comparison works because the default is exactly 1. A given --translate 0,0,0 still
    // counts as moved, so the model then goes through the matrix.
    return options.scale != 1.0f || !options.translation.empty();
}

int convert(ToolStreams& streams, const ConvertOptions& options) {
    StlModel model;
    // The model is read in full before writing starts, which lets IN and OUT name the same file.
    if (!readModelShowingProgress(streams, options.inPath, model)) {
        reportFileError(streams.err, options.inPath, model.errorText());
        return kExitFileError;
    }
    // A local that must live until writeMeshFile returns, as writing.transform points to it.
    const Matrix4 transform = transformOf(options);
    MeshWriteOptions writing;
    writing.format = options.format;
    // For STL, --ascii gives true and --binary false. With neither, the result is the opposite of
    // the input's flag: an ASCII IN gives false, so binary. Other formats are ASCII only on
    // request.
    writing.ascii = options.format == MeshFormat::stl
                        ? options.ascii || (!options.binary && !model.fileFacts().ascii)
                        : options.ascii;
    writing.transform = isMoved(options) ? &transform : nullptr;
    // The result is not tested, because chooseFormat has already refused a nonempty name that is
    // unknown.
    lengthUnitNamed(options.unitName, writing.unit);
    // Lossless: every float's digits, the file's own name, normals of unit
    // length whatever the scale.
    writing.exactDigits = true;
    // Counting uses of the option, not testing the text for emptiness, lets --name "" replace IN's
    // name with an empty one.
    writing.name = options.nameOption->count() > 0 ? options.name.c_str()
                                                   : model.fileFacts().headerText.c_str();
    writing.unitNormals = writing.transform != nullptr;
    std::string message;
    if (!writeMeshFile(model, options.outPath, writing, message)) {
        reportFileError(streams.err, options.outPath, message);
        return kExitFileError;
    }
    return kExitSuccess;
}

// OUT's format, from --to or else from OUT's extension; a usage error names
// the known formats.
void chooseFormat(ConvertOptions& options) {
    // A given --to wins, and OUT's extension is then not looked at.
    if (!options.formatName.empty()) {
        if (!meshFormatNamed(options.formatName, options.format)) {
            throw CLI::ValidationError("--to", "unknown format \"" + options.formatName +
                                                   "\"; known formats: " + meshFormatNameList());
        }
    } else if (!meshFormatOfPath(options.outPath, options.format)) {
        throw CLI::ValidationError(
            "OUT", "no known format has the extension of " + options.outPath +
                       "; known formats: " + meshFormatNameList() + " (or choose one with --to)");
    }
    // Needed only as a place for the lookup to write; the call checks the name, and convert looks
    // the unit up again.
    LengthUnit unit = LengthUnit::millimeter;
    if (!options.unitName.empty() && !lengthUnitNamed(options.unitName, unit)) {
        throw CLI::ValidationError("--unit", "unknown unit \"" + options.unitName +
                                                 "\"; known units: " + lengthUnitNameList());
    }
    if (!options.unitName.empty() && options.format != MeshFormat::threeMf) {
        throw CLI::ValidationError("--unit", "only 3MF declares a unit");
    }
    // These checks need the final format, so they come after it is chosen: --ascii with an OUT
    // that resolves to 3MF is refused here, before IN is read.
    const bool twoEncodings =
        options.format == MeshFormat::stl || options.format == MeshFormat::ply;
    if ((options.ascii || options.binary) && !twoEncodings) {
        throw CLI::ValidationError("--ascii/--binary", "only STL and PLY have two encodings");
    }
}

}  // namespace

SubcommandRun setUpConvert(CLI::App& command) {
    // Shared ownership keeps the options alive after this function returns: CLI11 writes into
    // their fields during the parse, and both lambdas below use them later.
    auto options = std::make_shared<ConvertOptions>();
    command
        .add_option("IN", options->inPath,
                    "Mesh file to read: " + meshFormatNameList() + ", by its extension")
        ->required();
    command.add_option("OUT", options->outPath, "Mesh file to write (replaced as a whole)")
        ->required();
    command.add_option("--to", options->formatName, "Write OUT in FORMAT: " + meshFormatNameList())
        ->type_name("FORMAT");
    command
        .add_option("--unit", options->unitName,
                    "3MF: the unit OUT declares for IN's coordinates, written as they are "
                    "(millimeter by default): " +
                        lengthUnitNameList())
        ->type_name("UNIT");
    CLI::Option* ascii = command.add_flag("--ascii", options->ascii, "Write ASCII STL or PLY");
    // Giving both flags is a usage error, so convert need not rank one above the other.
    command.add_flag("--binary", options->binary, "Write binary STL or PLY")->excludes(ascii);
    // Zero would collapse the mesh to a point and a negative factor would mirror it, reversing its
    // winding; the rule refuses both.
    addFloatOption(command, "--scale", options->scale,
                   "Scale positions about the origin by S (> 0)",
                   {0.0f, FLT_MAX, true, "a finite number > 0"})
        ->type_name("S");
    addFloatTripleOption(command, "--translate", options->translation,
                         "Then move positions by X,Y,Z")
        ->type_name("X,Y,Z");
    // The command owns this option, so it must still exist when convert asks for its count.
    options->nameOption =
        command
            .add_option("--name", options->name,
                        "The solid name or binary header text to write (default: IN's)")
            ->type_name("TEXT");
    command.footer(
        "OUT's format (" + meshFormatNameList() +
        ") is the one its extension names, in any case\n"
        "(a path without one gets STL), unless --to chooses it. --ascii and --binary apply\n"
        "to STL and PLY only, --unit to 3MF only. Without --ascii or --binary, an STL OUT\n"
        "gets the other encoding of IN and a PLY OUT is binary. OUT is written to a\n"
        "temporary file beside it and renamed over it only once complete, so a failed write\n"
        "leaves OUT as it was, and IN may be OUT. ASCII STL numbers have 9 significant\n"
        "digits, so every coordinate reads back to the same float; after --scale or\n"
        "--translate the STL facet normals are scaled back to unit length.");
    // Runs once the options are parsed, so a ValidationError thrown by chooseFormat is reported as
    // a usage error like those of the options themselves.
    command.callback([options] { chooseFormat(*options); });
    return [options](ToolStreams& streams) { return convert(streams, *options); };
}
