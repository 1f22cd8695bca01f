#include "ToolStreams.h"

#include <cerrno>
#include <system_error>

#include <stlmesh/ShownName.h>

#include "OutputTargets.h"

using stlmesh::shownName;

void reportFileError(std::ostream& err, const std::string& path, const std::string& text) {
    err << "stltool: " << shownName(path) << ": " << text << std::endl;
}

bool outputTargetsAreSafe(std::ostream& err, const std::vector<std::string>& inputs,
                          const std::vector<std::string>& outputs) {
    const std::string problem = outputTargetProblem(inputs, outputs);
    if (problem.empty()) return true;
    err << "stltool: " << problem << std::endl;
    return false;
}

// A stream that failed does nothing more, so errno still holds the reason of
// the write that failed when the state is looked at right after it.
bool outputArrived(ToolStreams& streams) {
    if (!streams.outError.empty()) return false;
    if (streams.out) {
        errno = 0;
        streams.out.flush();
    }
    if (streams.out) return true;
    const int error = errno;
    streams.outError =
        error != 0 ? std::generic_category().message(error) : std::string("the output failed");
    return false;
}
