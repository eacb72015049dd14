# The plotting interface: validator, configuration manager, publish engine,
# plot info and document lock, forwarding to the plot engine the host
# installs at start (arx/plot/plothost.h).
list(APPEND QOR_ARX_SOURCES ${CMAKE_CURRENT_LIST_DIR}/plot.cpp)
