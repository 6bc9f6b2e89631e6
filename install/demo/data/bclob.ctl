MCA                   MEDICARE A           MEDICARE PART A                        450
MCD                   MEDICAID             TEXAS MEDICAID
BC                    BLUE CROSS           BLUE CROSS INSTITUTIONAL
COM                   COMMERCIAL           COMMERCIAL INSURANCE
