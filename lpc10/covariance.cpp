// Reflection coefficients by the covariance method: the order-10 covariance
// of the analysis window is factored as L D Lᵀ (Cholesky without square
// roots). Step i of the factorisation holds the backward error energy d_i and
// the correlation of forward and backward errors z_i; their normalised ratio
// is the i-th reflection coefficient, bounded by 1 in magnitude by
// construction, so the synthesis filter is stable.
#include "lpc10/lpc10_routines.h"

#include <algorithm>
#include <cmath>

namespace orvane::lpc10
{

covariance mload(const float* x, int count)
{
    covariance c;
    c.phi0 = 0;
    for(int i = 0; i < lpc10_order; i++)
    {
        c.psi[i] = 0;
        for(int j = 0; j < lpc10_order; j++)
            c.phi[i][j] = 0;
    }
    for(int n = 0; n < count; n++)
    {
        const double now = x[n];
        c.phi0 += now * now;
        for(int i = 0; i < lpc10_order; i++)
        {
            const double lagged = x[n - i - 1];
            c.psi[i] += now * lagged;
            for(int j = 0; j <= i; j++)
                c.phi[i][j] += lagged * x[n - j - 1];
        }
    }
    for(int i = 0; i < lpc10_order; i++)
        for(int j = i + 1; j < lpc10_order; j++)
            c.phi[i][j] = c.phi[j][i];
    return c;
}

void invert(const covariance& c, float* rc)
{
    double l[lpc10_order][lpc10_order] = {};
    double d[lpc10_order];
    double z[lpc10_order];
    double forward_energy = c.phi0;
    for(int i = 0; i < lpc10_order; i++)
        rc[i] = 0;
    for(int i = 0; i < lpc10_order; i++)
    {
        d[i] = c.phi[i][i];
        for(int k = 0; k < i; k++)
            d[i] -= l[i][k] * l[i][k] * d[k];
        if(d[i] < 1e-10 || forward_energy < 1e-10)
            return;
        for(int j = i + 1; j < lpc10_order; j++)
        {
            double sum = c.phi[j][i];
            for(int k = 0; k < i; k++)
                sum -= l[j][k] * l[i][k] * d[k];
            l[j][i] = sum / d[i];
        }
        z[i] = c.psi[i];
        for(int k = 0; k < i; k++)
            z[i] -= l[i][k] * z[k];
        const double coefficient = z[i] / std::sqrt(d[i] * forward_energy);
        rc[i] = float(std::clamp(coefficient, -0.999, 0.999));
        forward_energy -= z[i] * z[i] / d[i];
    }
}

void rcchk(const float* previous, float* rc)
{
    for(int i = 0; i < lpc10_order; i++)
        if(std::fabs(rc[i]) > 0.99f)
        {
            std::copy(previous, previous + lpc10_order, rc);
            return;
        }
}

} // namespace orvane::lpc10
