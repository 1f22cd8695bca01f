#include "ToolStreams.h"

void reportFileError(std::ostream& err, const std::string& path, const std::string& message) {
    const std::string pathEnding = ": " + path;
    std::string text = message;
    if (text.size() > pathEnding.size() &&
        text.compare(text.size() - pathEnding.size(), pathEnding.size(), pathEnding) == 0) {
        text.erase(text.size() - pathEnding.size());
    }
    err << "stltool: " << path << ": " << text << std::endl;
}
