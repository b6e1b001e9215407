# A test entry's time budget in seconds (run_suite.sh's --timeout): the
# default unless the list of "<name>=<seconds>" entries names it.
#
#   orvane_time_budget(budget "ui:Screens" 120 "ui:Screens=300;ai:Bots=400")
function(orvane_time_budget out_var name default_budget budgets)
  set(budget ${default_budget})
  foreach(entry IN LISTS budgets)
    if(entry MATCHES "^(.+)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL name)
      set(budget ${CMAKE_MATCH_2})
    endif()
  endforeach()
  set(${out_var} ${budget} PARENT_SCOPE)
endfunction()
