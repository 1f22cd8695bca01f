/*
 * Walks a string once from front to back, cutting it at separator characters. The scan position is
 * the state that nextToken, tokens and remainder share, so calls to them can be mixed and each
 * goes on where the last one stopped.
 */
#include "TokenScanner.h"

namespace stlmesh {

TokenScanner::TokenScanner() : separators(defaultSeparators) {}

TokenScanner::TokenScanner(const std::string& text, const std::string& separatorSet)
    : source(text), separators(separatorSet) {}

void TokenScanner::assign(const std::string& newSource, const std::string& newSeparators) {
    source = newSource;
    separators = newSeparators;
    position = 0;
}

void TokenScanner::setSource(const std::string& newSource) {
    source = newSource;
    position = 0;
}

void TokenScanner::setSeparators(const std::string& newSeparators) {
    separators = newSeparators;
    position = 0;
}

std::string TokenScanner::nextToken() {
    if (source.empty()) return std::string();
    current.clear();
    skipSeparators();
    while (position < source.size() && !isSeparator(source[position])) {
        current += source[position];
        ++position;
    }
    return current;
}

std::vector<std::string> TokenScanner::tokens() {
    std::vector<std::string> result;
    // Separators are skipped before a token is gathered, so an empty token can only mean the end:
    // with blank and comma as separators, "a, ,b" gives a and b.
    for (std::string token = nextToken(); !token.empty(); token = nextToken()) {
        result.push_back(token);
    }
    return result;
}

std::string TokenScanner::remainder() {
    if (source.empty()) return std::string();
    skipSeparators();
    // The position never passes the size, and substr at exactly the size gives an empty string
    // instead of throwing.
    current = source.substr(position);
    position = source.size();
    return current;
}

void TokenScanner::skipSeparators() {
    while (position < source.size() && isSeparator(source[position])) ++position;
}

bool TokenScanner::isSeparator(char c) const {
    return separators.find(c) != std::string::npos;
}

}  // namespace stlmesh
