/* bubble: COUNT pseudo-random cells sorted by bubble sort; the sum of a[i] * (i + 1). */
#include <stdio.h>
#include <stdint.h>

#define COUNT 4000
static uint64_t a[COUNT];

int main(void) {
    volatile uint64_t seed = 12345;
    uint64_t x = seed;
    for (int i = 0; i < COUNT; i++) {
        x = x * 6364136223846793005u + 1442695040888963407u;
        a[i] = x >> 33;
    }
    for (int last = COUNT - 1; last > 0; last--)
        for (int p = 0; p < last; p++)
            if (a[p + 1] < a[p]) {
                uint64_t t = a[p];
                a[p] = a[p + 1];
                a[p + 1] = t;
            }
    uint64_t sum = 0;
    for (int i = 0; i < COUNT; i++) sum += a[i] * (uint64_t)(i + 1);
    printf("%llu\n", (unsigned long long)sum);
    return 0;
}
