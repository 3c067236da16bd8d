#pragma once
// Moving average over a ring of the last Size values, with their running sum. The average is
// the mean of the values in the ring whatever passed through it before: the sum is taken again
// from the ring at every wrap and when a value leaves that dwarfs the rest.
// Not thread-safe: one thread feeds and reads an instance.
#include <cstdint>
#include <vector>

class TFlyAverage {
public:
    // The owner is accepted for the component's usual construction and not used.
    explicit TFlyAverage(void* owner = nullptr);

    int32_t GetSize() const { return Size; }
    // n < 1 is refused with a message box; n == Size does nothing; else the ring is emptied.
    void SetSize(int32_t n);
    double GetNewData() const { return NewData; }
    void SetNewData(double x);
    bool GetAccepted() const { return Accepted; }
    // true adds NewData once; false does nothing.
    void SetAccepted(bool b);
    int32_t GetWriteIndex() const { return WriteIndex; }
    int32_t GetReadIndex() const { return ReadIndex; }
    // Outside 0..Size-1 is refused with a message box.
    void SetReadIndex(int32_t i);
    double GetReadVal() const;
    double GetAverage() const { return Average; }
    double GetTotalSum() const { return TotalSum; }
    int32_t GetValCount() const { return ValCount; }
    double GetSigma() const { return Sigma; }
    // -1 stores the sample standard deviation (CalcSKO); other values do nothing.
    void SetSigma(double x);

    // Adds a value and returns the new average. A value that is not a finite number would
    // spoil the running sum for good: it is refused with std::invalid_argument, nothing changed.
    double Add(double x);
    void Reset();
    // Sample standard deviation of the values in the ring; 0 with fewer than 6 values.
    double CalcSKO() const;

private:
    int32_t Size = 10;
    double NewData = 0;
    bool Accepted = false;
    int32_t WriteIndex = 0;
    int32_t ReadIndex = 0;
    double Average = 0;
    double TotalSum = 0;
    int32_t ValCount = 0;
    double Sigma = 0;
    // True when `leaving` is so much larger than what stays that its rounding would spoil the sum.
    bool Dwarfs(double leaving, double entering) const;
    double SumOfRing() const;

    std::vector<double> ring_;
};
