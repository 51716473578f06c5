// Services for the benchmarks of the view's zoom commands: the benchmark
// tile managers with a list of zoom steps.
#pragma once

#include <utility>
#include <vector>

#include "bench/support/bench_services.h"

namespace paint::bench {

// The tile managers of the benchmark services, with the zoom steps given.
struct zoom_services : tile_services {
    explicit zoom_services(std::vector<double> list) : steps(std::move(list)) {}
    std::vector<double> steps;
    TileMgr* get_tile_mgr() override { return installed_services().get_tile_mgr(); }
    ScTileMgr* get_sc_tile_mgr() override { return installed_services().get_sc_tile_mgr(); }
    double get_next_zoom(double z) override
    {
        for (double s : steps)
            if (s > z + 1e-9)
                return s;
        return z;
    }
    double get_prev_zoom(double z) override
    {
        for (auto it = steps.rbegin(); it != steps.rend(); ++it)
            if (*it < z - 1e-9)
                return *it;
        return z;
    }
};

}  // namespace paint::bench
