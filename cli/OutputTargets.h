#pragma once

#include <string>
#include <vector>

// Checks the files a subcommand is to write before anything is read or
// written. outputs[i] is written for inputs[i]. No output may be an input
// (the same file by device and inode, through any link or other name), and
// no two inputs may write one output (as render --outdir would for a/x.stl
// and b/x.stl). Returns the text of the usage error, such as
// "out.stl: is the input file in.stl", or "" when there is none.
std::string outputTargetProblem(const std::vector<std::string>& inputs,
                                const std::vector<std::string>& outputs);
