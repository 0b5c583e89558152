/*
 * Computes the word-level Levenshtein distance between a reference and a heard word list, keeping
 * only one rolling row of the dynamic-programming table, so memory grows with the heard list
 * alone.
 */
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace testsupport {

/** Word-level edit distance (substitutions, insertions, deletions): the numerator of a word error rate. */
inline std::size_t wordEditDistance(const std::vector<std::string>& reference,
                                    const std::vector<std::string>& heard)
{
    std::vector<std::size_t> row(heard.size() + 1);
    for (std::size_t j = 0; j <= heard.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= reference.size(); ++i) {
        // diagonal holds the previous row's row[j-1] before it is overwritten; {a,b} against {a,c}
        // ends with row[2] = 1, one substitution.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= heard.size(); ++j) {
            const std::size_t up = row[j];
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (reference[i - 1] == heard[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[heard.size()];
}

} // namespace testsupport
