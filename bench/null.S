# A DOS program that does nothing: it ends at once with exit code 0.  Run
# in DOSBox beside PANELSET.COM, it shows what the emulator itself costs.
    .code16
    .text
    .globl _start
_start:
    movw $0x4c00, %ax
    int $0x21
