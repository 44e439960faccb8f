#pragma once
// Makes the platform calls of the surface procedures (mGDI) fail on demand, as they would
// when the system runs out of DCs or bitmap memory. Nothing else can make a DC fail here, and
// the failure paths of every create have to be tested. Tests only; the program never arms it.

namespace mGDI::faults {

enum class Call { CreateCompatibleDC, CreateCompatibleBitmap, LoadImage };

// The call of that kind after callsToPass successful ones gives 0, once. Arming a kind again
// replaces its earlier plan.
void failCall(Call call, int callsToPass = 0);
// Forgets every plan that has not fired.
void clearFailures();

// Arms one failure for a scope and clears all plans at its end.
class ScopedFailure {
public:
    explicit ScopedFailure(Call call, int callsToPass = 0) { failCall(call, callsToPass); }
    ~ScopedFailure() { clearFailures(); }
    ScopedFailure(const ScopedFailure&) = delete;
    ScopedFailure& operator=(const ScopedFailure&) = delete;
};

}  // namespace mGDI::faults
