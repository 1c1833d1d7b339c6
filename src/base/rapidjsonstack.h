#pragma once

// Debian's RapidJSON 1.1.0 starts each reader's, document's and writer's
// internal stack without memory, and its first push adds an offset to that
// null pointer: undefined behaviour, which clang's sanitizer reports (GCC's
// does not). Our readers and writers name the allocator type below for their
// stacks, and for that type the stack is this one: the same operations, with
// its memory allocated when it is made, so no pointer arithmetic ever starts
// from null.

#include <rapidjson/allocators.h>
#include <rapidjson/internal/stack.h>

#include <cstddef>
#include <cstring>
#include <utility>

namespace tarnel::fastjson {

// The allocator of our stacks: RapidJSON's own, under a name of ours.
class StackAllocator : public rapidjson::CrtAllocator {};

} // namespace tarnel::fastjson

namespace rapidjson::internal {

template <>
class Stack<tarnel::fastjson::StackAllocator> {
public:
    using Allocator = tarnel::fastjson::StackAllocator;

    Stack(Allocator *allocator, size_t stackCapacity)
        : allocator_(allocator)
        , initialCapacity_(stackCapacity > 0 ? stackCapacity : 256)
    {
        if (!allocator_)
            ownAllocator_ = allocator_ = new Allocator();
        Resize(initialCapacity_);
    }
    Stack(Stack &&rhs) noexcept { Swap(rhs); }
    Stack &operator=(Stack &&rhs) noexcept
    {
        if (&rhs != this) {
            Stack moved(std::move(rhs));
            Swap(moved);
        }
        return *this;
    }
    Stack(const Stack &) = delete;
    Stack &operator=(const Stack &) = delete;
    ~Stack()
    {
        Allocator::Free(stack_);
        delete ownAllocator_;
    }

    void Swap(Stack &rhs) noexcept
    {
        std::swap(allocator_, rhs.allocator_);
        std::swap(ownAllocator_, rhs.ownAllocator_);
        std::swap(stack_, rhs.stack_);
        std::swap(stackTop_, rhs.stackTop_);
        std::swap(stackEnd_, rhs.stackEnd_);
        std::swap(initialCapacity_, rhs.initialCapacity_);
    }

    void Clear() { stackTop_ = stack_; }
    // Keeps the memory: a stack of ours never goes back to null.
    void ShrinkToFit()
    {
        if (!Empty())
            Resize(GetSize());
    }

    template <typename T>
    void Reserve(size_t count = 1)
    {
        if (stack_ == nullptr || sizeof(T) * count > static_cast<size_t>(stackEnd_ - stackTop_))
            Expand<T>(count);
    }
    template <typename T>
    T *Push(size_t count = 1)
    {
        Reserve<T>(count);
        return PushUnsafe<T>(count);
    }
    template <typename T>
    T *PushUnsafe(size_t count = 1)
    {
        T *top = reinterpret_cast<T *>(stackTop_);
        stackTop_ += sizeof(T) * count;
        return top;
    }
    template <typename T>
    T *Pop(size_t count)
    {
        stackTop_ -= count * sizeof(T);
        return reinterpret_cast<T *>(stackTop_);
    }
    template <typename T>
    T *Top()
    {
        return reinterpret_cast<T *>(stackTop_ - sizeof(T));
    }
    template <typename T>
    const T *Top() const
    {
        return reinterpret_cast<T *>(stackTop_ - sizeof(T));
    }
    template <typename T>
    T *End()
    {
        return reinterpret_cast<T *>(stackTop_);
    }
    template <typename T>
    const T *End() const
    {
        return reinterpret_cast<T *>(stackTop_);
    }
    template <typename T>
    T *Bottom()
    {
        return reinterpret_cast<T *>(stack_);
    }
    template <typename T>
    const T *Bottom() const
    {
        return reinterpret_cast<T *>(stack_);
    }

    bool HasAllocator() const { return allocator_ != nullptr; }
    Allocator &GetAllocator() { return *allocator_; }
    bool Empty() const { return stackTop_ == stack_; }
    size_t GetSize() const { return static_cast<size_t>(stackTop_ - stack_); }
    size_t GetCapacity() const { return static_cast<size_t>(stackEnd_ - stack_); }

private:
    template <typename T>
    void Expand(size_t count)
    {
        size_t newCapacity = GetCapacity() + (GetCapacity() + 1) / 2;
        if (newCapacity < initialCapacity_)
            newCapacity = initialCapacity_;
        const size_t newSize = GetSize() + sizeof(T) * count;
        if (newCapacity < newSize)
            newCapacity = newSize;
        Resize(newCapacity);
    }
    void Resize(size_t newCapacity)
    {
        if (!allocator_)
            ownAllocator_ = allocator_ = new Allocator();
        const size_t size = GetSize();
        stack_ = static_cast<char *>(allocator_->Realloc(stack_, GetCapacity(), newCapacity));
        stackTop_ = stack_ + size;
        stackEnd_ = stack_ + newCapacity;
    }

    Allocator *allocator_ = nullptr;
    Allocator *ownAllocator_ = nullptr;
    char *stack_ = nullptr;
    char *stackTop_ = nullptr;
    char *stackEnd_ = nullptr;
    size_t initialCapacity_ = 256;
};

} // namespace rapidjson::internal
