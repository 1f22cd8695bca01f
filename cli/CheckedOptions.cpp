/*
 * Builds command line options whose text is parsed and range-checked while CLI11 parses. Each one
 * registers a callback that holds a reference to the caller's target, so the target must outlive
 * the parse. The callback reads into a local first and assigns the target after the checks, so a
 * refused value throws CLI::ValidationError and leaves the target as it was.
 */
#include "CheckedOptions.h"

namespace {

// The upper bound is inclusive; the lower one is too unless lowExcluded is set. With low 0
// excluded, 0 fails and 0.001 passes.
bool withinRule(float value, const FloatRule& rule) {
    return (rule.lowExcluded ? value > rule.low : value >= rule.low) && value <= rule.high;
}

// Shared by the uint32_t and int overloads. low must not be negative: it is cast to uint64_t,
// where -1 would become the largest value and refuse nearly every number.
template <class Whole>
CLI::Option* addWhole(CLI::App& command, const std::string& names, Whole& target,
                      const std::string& help, Whole low, Whole high) {
    const std::string name = optionDisplayName(names);
    const std::string rule =
        "must be a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    return command
        .add_option_function<std::string>(
            names,
            [&target, low, high, name, rule](const std::string& text) {
                uint64_t value = 0;
                // The range is tested in 64 bits, before narrowing: 4294967297 is refused here,
                // where a cast to uint32_t first would have made it 1.
                if (!parseWholeNumber(text, value) || value < uint64_t(low) ||
                    value > uint64_t(high)) {
                    throw CLI::ValidationError(name, rule);
                }
                target = Whole(value);
            },
            help)
        ->type_name("N");
}

}  // namespace

std::string optionDisplayName(const std::string& names) {
    // For "-s,--size" the last comma is at 2, so the name starts at 3: "--size".
    const size_t comma = names.find_last_of(',');
    return comma == std::string::npos ? names : names.substr(comma + 1);
}

std::string oneOfText(const std::vector<std::string>& choices) {
    std::string text = "one of ";
    for (size_t i = 0; i < choices.size(); ++i) text += (i == 0 ? "" : ", ") + choices[i];
    return text;
}

CLI::Option* addFloatOption(CLI::App& command, const std::string& names, float& target,
                            const std::string& help, const FloatRule& rule) {
    const std::string name = optionDisplayName(names);
    return command.add_option_function<std::string>(
        names,
        [&target, rule, name](const std::string& text) {
            float value = 0.0f;
            if (!parseFiniteFloat(text, value) || !withinRule(value, rule)) {
                throw CLI::ValidationError(name, std::string("must be ") + rule.rule);
            }
            target = value;
        },
        help);
}

CLI::Option* addFloatTripleOption(CLI::App& command, const std::string& names,
                                  std::vector<float>& target, const std::string& help) {
    const std::string name = optionDisplayName(names);
    return command
        .add_option_function<std::vector<std::string>>(
            names,
            [&target, name](const std::vector<std::string>& texts) {
                std::vector<float> values(texts.size());
                for (size_t i = 0; i < texts.size(); ++i) {
                    if (texts.size() != 3 || !parseFiniteFloat(texts[i], values[i])) {
                        throw CLI::ValidationError(name, "must be three finite numbers X,Y,Z");
                    }
                }
                target = values;
            },
            help)
        ->delimiter(',')
        ->expected(3);
}

CLI::Option* addWholeNumberOption(CLI::App& command, const std::string& names, uint32_t& target,
                                  const std::string& help, uint32_t low, uint32_t high) {
    return addWhole(command, names, target, help, low, high);
}

CLI::Option* addWholeNumberOption(CLI::App& command, const std::string& names, int& target,
                                  const std::string& help, int low, int high) {
    return addWhole(command, names, target, help, low, high);
}
