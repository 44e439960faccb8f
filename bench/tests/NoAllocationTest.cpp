// The tick allocates nothing: every operator new of this program is counted while 1,000 timer
// events run the tick of the standard scene on the headless window system.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "windows/tests/Headless.h"

namespace {

bool counting = false;
long allocations = 0;

void* allocate(std::size_t size) {
    if (counting) ++allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    if (counting) ++allocations;
    const std::size_t align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = (size + align - 1) / align * align;
    if (void* memory = std::aligned_alloc(align, rounded == 0 ? align : rounded)) return memory;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}

namespace {

// Counts the allocations of one stretch of code.
template <class Work>
long allocationsOf(Work work) {
    allocations = 0;
    counting = true;
    work();
    counting = false;
    return allocations;
}

// Through a volatile pointer, which the compiler may not leave out as it may a new and delete
// that nothing observes.
int* volatile observed = nullptr;

TEST(NoAllocation, TheCounterSeesAllocations) {
    EXPECT_EQ(allocationsOf([] {
                  observed = new int(1);
                  delete observed;
              }),
              1);
}

// Each timer event as the window system hands it to the window: its Timer handler, which runs
// the tick. Not through HeadlessForm::timer, whose idle pass before each event copies the list
// of forms: that allocation is the headless message loop's, not the tick's. The setup (load,
// show, the first tick, starting the timer) is not counted.
TEST(NoAllocation, ThousandTicksAllocateNothing) {
    windows::testing::Running run;
    run.key("Ctrl+B");
    ASSERT_TRUE(run.window->TimerEnabled());
    const std::int64_t ticksBefore = run.form().Ticks();
    platform::FormEvents& events = run.form();
    const long counted = allocationsOf([&] {
        for (int tick = 0; tick < 1000; ++tick) events.Timer();
    });
    EXPECT_EQ(run.form().Ticks(), ticksBefore + 1000);
    EXPECT_EQ(counted, 0);
}

}  // namespace
