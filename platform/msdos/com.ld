/* A DOS .COM image: one segment, loaded at offset 100h after the PSP. */
OUTPUT_FORMAT(binary)
ENTRY(_start)
EXTERN(_start)

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.startup))
        *(.text .text.*)
    }
    .rodata : {
        *(.rodata .rodata.*)
    }
    .data : {
        __init_array_start = .;
        KEEP(*(.init_array .init_array.* .ctors .ctors.*))
        __init_array_end = .;
        *(.data .data.*)
    }
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        __bss_end = .;
    }
    /DISCARD/ : {
        *(.eh_frame*) *(.comment) *(.note*) *(.fini_array*) *(.dtors*)
    }
}

/* The stack starts at FFF0h and grows down towards .bss. */
ASSERT(__bss_end <= 0xC000, "PANELSET.COM: code, data and .bss leave less than 16 KiB of stack")
