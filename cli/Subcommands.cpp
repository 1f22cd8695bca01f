#include "Subcommand.h"

// Each subcommand's set-up lives in its own file. A new subcommand is one
// more line in the table (and its file in the build).
SubcommandRun setUpInfo(CLI::App& command);
SubcommandRun setUpCheck(CLI::App& command);
SubcommandRun setUpConvert(CLI::App& command);
SubcommandRun setUpRepair(CLI::App& command);
#if defined(STLTOOL_RENDER)
SubcommandRun setUpRender(CLI::App& command);
SubcommandRun setUpThumbnail(CLI::App& command);
#endif

const std::vector<Subcommand>& subcommands() {
    static const std::vector<Subcommand> table = {
        {"info", "Print each file's counts, box, area, volume, centre and radius", setUpInfo},
        {"check", "Report each mesh's health: open, non-manifold and badly wound edges",
         setUpCheck},
        {"convert", "Write IN to OUT in the other encoding, or as asked, optionally moved",
         setUpConvert},
        {"repair", "Make a mesh printable: remove bad facets, orient, fill holes, write OUT",
         setUpRepair},
#if defined(STLTOOL_RENDER)
        {"render", "Draw each model to a PNG as the viewer shows it, with no display", setUpRender},
        {"thumbnail", "Draw a square PNG thumbnail for file managers, fast on huge files",
         setUpThumbnail},
#endif
    };
    return table;
}
