# FETCHLING_PAGE_HEAP (Windows builds only): the plug-in and every test program allocate through
# tests/page_heap/page_heap_win32.cpp, which faults at a write past a block or any use of a freed
# one. A diagnostic build for the suites (scripts/windows/test.sh with FETCHLING_PAGE_HEAP=1);
# the product is never built so.
option(FETCHLING_PAGE_HEAP "Windows: allocate through a page heap that faults at heap misuse" OFF)
if(FETCHLING_PAGE_HEAP AND NOT WIN32)
  message(FATAL_ERROR "FETCHLING_PAGE_HEAP is for Windows builds; Linux has AddressSanitizer")
endif()

# fetchling_page_heap(TARGET): TARGET allocates through the page heap when it is on.
function(fetchling_page_heap target)
  if(FETCHLING_PAGE_HEAP)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/page_heap/page_heap_win32.cpp)
  endif()
endfunction()
