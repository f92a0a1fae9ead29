export declare const contractFile: string;
export declare const contractModule: string;
export declare function readContract(): unknown;
export declare function writeContractModule(): void;
