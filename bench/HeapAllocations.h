#pragma once

// Heap allocations the whole program has made so far: calls of the global
// operator new, and of malloc, calloc and realloc, through which Qt's strings,
// lists and images allocate without operator new. Malloc counts operator new's
// own allocations too.
struct HeapAllocations
{
    long long OperatorNew = 0;
    long long Malloc = 0;

    static HeapAllocations SoFar();
    HeapAllocations operator+(const HeapAllocations& more) const;
    HeapAllocations operator-(const HeapAllocations& earlier) const;
};
