#pragma once

// Counts reads of the scale that brought no frame, one after the other: the
// 102nd in a row asks for an error notice, and counting starts again.
class ReadFailureCounter
{
public:
    static constexpr int limit = 100;

    // One read without a frame; true when the notice is due.
    bool failed()
    {
        if (count > limit) {
            count = 0;
            return true;
        }
        ++count;
        return false;
    }
    void succeeded() { count = 0; }
    void reset() { count = 0; }
    int value() const { return count; }

private:
    int count = 0;
};
