# Read by ctest after the end-to-end cases were discovered: the timing cases are labelled e2e
# and timing both.
if(gamedays_e2e_timing_cases)
  set_tests_properties(${gamedays_e2e_timing_cases} PROPERTIES LABELS "e2e;timing")
endif()
