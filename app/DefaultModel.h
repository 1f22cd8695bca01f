#pragma once

#include <cstddef>
#include <ostream>
#include <string>

// The model the viewer opens when the command line names none, and what it
// says when there is none to open.

// STLVIEW_DEFAULT_MODEL ("debugger_50k.stl", set by the build), looked for
// first in the working directory, then in the folder installed with the
// viewer.
extern const char* const defaultModelName;

// The installed copy's folder: DATADIR/stlview under the install prefix,
// fixed at build time.
extern const char* const installedModelFolder;

// The default model's path: defaultModelName when the working directory has
// an entry of that name (so the working directory always wins, whatever the
// entry is), else that name inside `installedFolder` when that folder has
// one; empty when neither has it.
std::string findDefaultModel(const std::string& installedFolder);

// How to open a model, for the window when there is none to show.
extern const char* const noModelLines[];
extern const size_t noModelLineCount;

// The same on standard error, naming where the default model was looked
// for; each line starts "stlview: ".
void printNoModelHint(std::ostream& errors);
