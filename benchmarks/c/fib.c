/* fib: fib(35) by the doubly recursive definition. */
#include <stdio.h>
#include <stdint.h>

static uint64_t fib(uint64_t n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }

int main(void) {
    volatile uint64_t n = 35; /* read at run time, so the compiler cannot fold the call */
    printf("%llu\n", (unsigned long long)fib(n));
    return 0;
}
