/* matrix: N x N products of pseudo-random cells modulo 2^64, REPEAT times; the sum of
   c[i][j] * (i * N + j + 1). */
#include <stdio.h>
#include <stdint.h>

#define N 80
static uint64_t a[N][N], b[N][N], c[N][N];

int main(void) {
    volatile uint64_t seed = 12345, repeat = 15;
    uint64_t x = seed;
    for (int i = 0; i < 2 * N * N; i++) {
        x = x * 6364136223846793005u + 1442695040888963407u;
        if (i < N * N) a[i / N][i % N] = x >> 40;
        else b[(i - N * N) / N][(i - N * N) % N] = x >> 40;
    }
    for (uint64_t r = 0; r < repeat; r++)
        for (int i = 0; i < N; i++)
            for (int j = 0; j < N; j++) {
                uint64_t sum = 0;
                for (int k = 0; k < N; k++) sum += a[i][k] * b[k][j];
                c[i][j] = sum;
            }
    uint64_t sum = 0;
    for (int i = 0; i < N; i++)
        for (int j = 0; j < N; j++) sum += c[i][j] * (uint64_t)(i * N + j + 1);
    printf("%llu\n", (unsigned long long)sum);
    return 0;
}
