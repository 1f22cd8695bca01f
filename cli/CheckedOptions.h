#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "StrictNumbers.h"

// Options whose values are checked at the edge: numbers are read strictly
// (StrictNumbers.h) and must lie in a range, names must be one of a list. A
// value that fails is a usage error in a short sentence naming the option
// and the rule, such as "--scale: must be a finite number > 0" or "--mode:
// one of fill, wire, points". `names` is as CLI11 takes it ("-s,--size");
// the message names the last of them.

// A float from low to high; with lowExcluded, above low. `rule` completes
// "NAME: must be ...".
struct FloatRule {
    float low;
    float high;
    bool lowExcluded;
    const char* rule;
};

CLI::Option* addFloatOption(CLI::App& command, const std::string& names, float& target,
                            const std::string& help, const FloatRule& rule);

// Three finite floats separated by commas.
CLI::Option* addFloatTripleOption(CLI::App& command, const std::string& names,
                                  std::vector<float>& target, const std::string& help);

// A whole number from low to high, held in a uint32_t or an int.
CLI::Option* addWholeNumberOption(CLI::App& command, const std::string& names, uint32_t& target,
                                  const std::string& help, uint32_t low, uint32_t high);
CLI::Option* addWholeNumberOption(CLI::App& command, const std::string& names, int& target,
                                  const std::string& help, int low, int high);

// The name of the option as messages show it: the last of `names`.
std::string optionDisplayName(const std::string& names);

// "one of a, b, c".
std::string oneOfText(const std::vector<std::string>& choices);

// One of the names in `choices`, stored as its value.
template <class T>
CLI::Option* addChoiceOption(CLI::App& command, const std::string& names, T& target,
                             const std::string& help,
                             const std::vector<std::pair<std::string, T>>& choices) {
    std::vector<std::string> choiceNames;
    for (const auto& choice : choices) choiceNames.push_back(choice.first);
    const std::string name = optionDisplayName(names);
    return command.add_option_function<std::string>(
        names,
        [&target, choices, choiceNames, name](const std::string& text) {
            for (const auto& choice : choices) {
                if (choice.first == text) {
                    target = choice.second;
                    return;
                }
            }
            throw CLI::ValidationError(name, oneOfText(choiceNames));
        },
        help);
}
