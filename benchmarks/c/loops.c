/* loops: two nested counting loops adding i xor j to a running sum. */
#include <stdio.h>
#include <stdint.h>

int main(void) {
    volatile uint64_t outer = 4000, inner = 4000;
    uint64_t sum = 0;
    for (uint64_t i = 0; i < outer; i++)
        for (uint64_t j = 0; j < inner; j++) sum += i ^ j;
    printf("%llu\n", (unsigned long long)sum);
    return 0;
}
