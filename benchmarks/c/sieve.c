/* sieve: the sieve of Eratosthenes over SIZE byte flags, REPEAT times; the sum of the counts. */
#include <stdio.h>
#include <stdint.h>

#define SIZE 500000
static unsigned char flags[SIZE];

static uint64_t sieve(void) {
    for (uint64_t i = 0; i < SIZE; i++) flags[i] = 1;
    uint64_t count = 0;
    for (uint64_t i = 2; i < SIZE; i++) {
        if (!flags[i]) continue;
        count++;
        for (uint64_t j = i + i; j < SIZE; j += i) flags[j] = 0;
    }
    return count;
}

int main(void) {
    volatile uint64_t repeat = 6;
    uint64_t total = 0;
    for (uint64_t k = 0; k < repeat; k++) total += sieve();
    printf("%llu\n", (unsigned long long)total);
    return 0;
}
