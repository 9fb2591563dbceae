#include "featurematrix.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <opencv2/core/utility.hpp>

namespace {

// Copies `length` values into `dimension` floats and scales them to unit length.
void unitVector(const float *feature, std::size_t length, int dimension, float *out)
{
    const std::size_t used = std::min(length, std::size_t(dimension));
    std::copy(feature, feature + used, out);
    std::fill(out + used, out + dimension, 0.0f);
    double squares = 0;
    for (int i = 0; i < dimension; ++i)
        squares += double(out[i]) * out[i];
    if (squares <= 0 || !std::isfinite(squares)) {
        std::fill(out, out + dimension, 0.0f);
        return;
    }
    const float scale = float(1.0 / std::sqrt(squares));
    for (int i = 0; i < dimension; ++i)
        out[i] *= scale;
}

// Built with -fopenmp-simd: the pragma lets the compiler reorder the sum
// into vector lanes, which it may not do for floats on its own.
float dot(const float *a, const float *b, int length)
{
    float sum = 0.0f;
#pragma omp simd reduction(+ : sum)
    for (int i = 0; i < length; ++i)
        sum += a[i] * b[i];
    return sum;
}

// Below this many samples one thread is faster than handing out stripes.
constexpr std::size_t parallelRows = 4096;
constexpr std::size_t rowsPerStripe = 1024;

} // namespace

FeatureMatrix::FeatureMatrix(int dimension)
    : dimension(dimension)
{
}

void FeatureMatrix::clear()
{
    values.clear();
    rowIds.clear();
    rowCodes.clear();
    codeNames.clear();
    codeIndex.clear();
}

void FeatureMatrix::append(std::int64_t rowId, const std::string &code, const float *feature, std::size_t length)
{
    const std::size_t at = values.size();
    values.resize(at + std::size_t(dimension));
    unitVector(feature, length, dimension, values.data() + at);
    rowIds.push_back(rowId);
    const auto known = codeIndex.emplace(code, int(codeNames.size()));
    if (known.second)
        codeNames.push_back(code);
    rowCodes.push_back(known.first->second);
}

std::vector<std::pair<std::string, float>> FeatureMatrix::rank(const float *query, std::size_t length,
                                                               std::size_t top) const
{
    std::vector<std::pair<std::string, float>> ranked;
    if (rowIds.empty() || top == 0)
        return ranked;
    std::vector<float> unitQuery(static_cast<std::size_t>(dimension));
    unitVector(query, length, dimension, unitQuery.data());

    // The matrix-vector product, one dot product per row.
    std::vector<float> similarities(rowIds.size());
    auto multiply = [&](const cv::Range &rows) {
        for (int row = rows.start; row < rows.end; ++row)
            similarities[std::size_t(row)]
                = dot(values.data() + std::size_t(row) * std::size_t(dimension), unitQuery.data(), dimension);
    };
    const int rowCount = int(rowIds.size());
    if (rowIds.size() < parallelRows)
        multiply(cv::Range(0, rowCount));
    else
        cv::parallel_for_(cv::Range(0, rowCount), multiply, double(rowIds.size() / rowsPerStripe));

    std::vector<float> best(codeNames.size(), -std::numeric_limits<float>::infinity());
    const float *score = similarities.data();
    for (std::size_t row = 0; row < rowIds.size(); ++row) {
        float &codeBest = best[std::size_t(rowCodes[row])];
        codeBest = std::max(codeBest, score[row]);
    }
    std::vector<int> order(codeNames.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    const std::size_t kept = std::min(top, order.size());
    std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(kept), order.end(), [&best](int a, int b) {
        return best[std::size_t(a)] > best[std::size_t(b)] || (best[std::size_t(a)] == best[std::size_t(b)] && a < b);
    });
    ranked.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i)
        ranked.emplace_back(codeNames[std::size_t(order[i])], best[std::size_t(order[i])]);
    return ranked;
}
