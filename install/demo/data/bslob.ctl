MCB                   MEDICARE B           MEDICARE PART B                         50
MCD                   MEDICAID             TEXAS MEDICAID
BS                    BLUE SHIELD          BLUE SHIELD PROFESSIONAL
COM                   COMMERCIAL           COMMERCIAL INSURANCE
