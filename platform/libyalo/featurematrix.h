#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The learned samples' features in memory: one contiguous row-major float
// matrix of unit vectors, one row per sample, so that ranking a query is one
// matrix-vector product in a loop the compiler vectorises (striped over
// threads for large galleries). Not thread-safe; the gallery holds its lock.
class FeatureMatrix
{
public:
    explicit FeatureMatrix(int dimension);

    void clear();
    // A feature longer than the dimension is cut, a shorter one filled with
    // zeros; it is scaled to unit length (a zero feature stays zero).
    void append(std::int64_t rowId, const std::string &code, const float *feature, std::size_t length);

    std::size_t size() const { return rowIds.size(); }
    std::int64_t rowId(std::size_t row) const { return rowIds[row]; }
    const std::string &code(std::size_t row) const { return codeNames[std::size_t(rowCodes[row])]; }

    // The codes by the best cosine similarity of their samples to `query`,
    // best first (ties in the order the codes were first learned), at most `top`.
    std::vector<std::pair<std::string, float>> rank(const float *query, std::size_t length, std::size_t top) const;

private:
    int dimension;
    std::vector<float> values;                 // size() x dimension
    std::vector<std::int64_t> rowIds;
    std::vector<int> rowCodes;                 // index into codeNames
    std::vector<std::string> codeNames;
    std::unordered_map<std::string, int> codeIndex;
};
